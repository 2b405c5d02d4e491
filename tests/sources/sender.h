/*
 * Opens one datagram socket per object, which both Send overloads share until destruction closes
 * it.
 */
#pragma once
// A UDP sender on loopback to the port a live feed bound ("FlightGear, 127.0.0.1:PORT").
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace testpackets {

class Sender {
public:
    explicit Sender(const std::string& described) : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(uint16_t(std::stoi(described.substr(described.rfind(':') + 1))));
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { close(fd_); }
    void Send(const void* bytes, size_t size) {
        // ASSERT_EQ requires a void function; a short or failed send ends Send, not the calling
        // test.
        ASSERT_EQ(sendto(fd_, bytes, size, 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_), ssize_t(size));
    }
    void Send(const std::string& text) { Send(text.data(), text.size()); }

private:
    int fd_;
    sockaddr_in to_{};
};

}  // namespace testpackets
