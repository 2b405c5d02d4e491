// A display that refuses its first connection and passes every later one on to a real X
// server, as a busy or restarting server may: a program must not give up on a display
// that turned it away once.
//
//   orvale_e2e_refusing_proxy X_SOCKET DISPLAY_FILE
//
// Listens on 127.0.0.1 at the first free port from 6100 (display number = port - 6000),
// writes that display number to DISPLAY_FILE and serves until it is killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kFirstPort = 6100, kLastPort = 6999;

int Listen(int* port) {
    for (int p = kFirstPort; p <= kLastPort; ++p) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(p));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(s, 8) == 0) {
            *port = p;
            return s;
        }
        close(s);
    }
    return -1;
}

int ConnectServer(const char* path) {
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Copies what is waiting on `from` to `to`; false when either side is done.
bool Pass(int from, int to) {
    char buffer[65536];
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t sent = 0; sent < n;) {
        ssize_t m = write(to, buffer + sent, size_t(n - sent));
        if (m <= 0) return false;
        sent += m;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s X_SOCKET DISPLAY_FILE\n", argv[0]);
        return 2;
    }
    int port = 0;
    int listener = Listen(&port);
    if (listener < 0) {
        std::fprintf(stderr, "%s: no free port\n", argv[0]);
        return 1;
    }
    if (FILE* f = std::fopen(argv[2], "w")) {
        std::fprintf(f, "%d\n", port - 6000);
        std::fclose(f);
    }
    std::vector<int> pairs;  // client, server, client, server...
    bool refused = false;
    for (;;) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (int fd : pairs) fds.push_back({fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) return 1;
        if (fds[0].revents & POLLIN) {
            int client = accept(listener, nullptr, nullptr);
            if (client >= 0 && !refused) {
                refused = true;
                close(client);
            } else if (client >= 0) {
                int server = ConnectServer(argv[1]);
                if (server < 0) {
                    close(client);
                } else {
                    pairs.push_back(client);
                    pairs.push_back(server);
                }
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            size_t index = i - 1;
            size_t partner = index ^ 1u;
            if (pairs[index] < 0 || pairs[partner] < 0 || Pass(pairs[index], pairs[partner])) continue;
            close(pairs[index]);
            close(pairs[partner]);
            pairs[index] = pairs[partner] = -1;
        }
        std::vector<int> open;
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            if (pairs[i] >= 0) {
                open.push_back(pairs[i]);
                open.push_back(pairs[i + 1]);
            }
        }
        pairs.swap(open);
    }
}
