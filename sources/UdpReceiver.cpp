/*
 * Turns a numeric address and port into a bound, non-blocking UDP socket behind the Receiver
 * interface. The opening function parses the address, binds, then reads back the bound port for
 * the text that Address() returns. The receiver then owns the descriptor until its destructor
 * closes it. An Emscripten build has no sockets and always reports an error.
 */
#include "sources/Receiver.h"

#ifdef __EMSCRIPTEN__

namespace sources {
std::unique_ptr<Receiver> OpenUdpReceiver(const std::string&, int, std::string* error) {
    *error = "a web page cannot receive UDP";
    return nullptr;
}
}  // namespace sources

#else

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sources {

namespace {

class UdpReceiver : public Receiver {
public:
    UdpReceiver(int fd, std::string address) : fd_(fd), address_(std::move(address)) {}
    ~UdpReceiver() override { ::close(fd_); }
    int Handle() const override { return fd_; }

    long Receive(unsigned char* buffer, size_t capacity) override {
        for (;;) {
            // MSG_TRUNC makes the return value the datagram's full length: 600 bytes into a
            // 512-byte buffer return 600 with 512 copied, so callers must compare the result with
            // capacity.
            const ssize_t size = ::recv(fd_, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC);
            // Zero is an empty datagram, distinct from -1.
            if (size >= 0)
                return long(size);
            if (errno != EINTR)
                return -1;  // nothing waiting, or an error a later call may not repeat
        }
    }
    std::string Address() const override { return address_; }

private:
    int fd_;
    std::string address_;
};

// Strips only a matching pair: "[::1]" becomes "::1", while "[::1" stays whole and fails to parse.
std::string Bracketless(const std::string& address) {
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
        return address.substr(1, address.size() - 2);
    return address;
}

}  // namespace

std::unique_ptr<Receiver> OpenUdpReceiver(const std::string& address, int port, std::string* error) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const std::string host = Bracketless(address);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    // Checked before the uint16_t casts, where 65536 would wrap to 0 and bind any free port.
    if (port < 0 || port > 65535) {
        *error = "invalid port " + std::to_string(port);
        return nullptr;
    }
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(uint16_t(port));
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(uint16_t(port));
        length = sizeof *v6;
    } else {
        *error = "invalid listen address '" + address + "' (a numeric IPv4 or IPv6 address)";
        return nullptr;
    }
    const int fd = ::socket(storage.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const std::string shown = storage.ss_family == AF_INET6 ? "[" + host + "]" : host;
    // getsockname overwrites storage with the bound address, so a requested port 0 becomes the
    // port the system chose.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        *error = "cannot receive on " + shown + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    // v4 and v6 both point into storage, so they see that result.
    const int bound = ntohs(storage.ss_family == AF_INET6 ? v6->sin6_port : v4->sin_port);
    return std::make_unique<UdpReceiver>(fd, shown + ":" + std::to_string(bound));
}

}  // namespace sources

#endif
