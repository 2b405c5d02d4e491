#pragma once
// Where datagrams come from: a UDP socket, or a test's queue.
#include <cstddef>
#include <memory>
#include <string>

namespace sources {

enum class Protocol { FlightGear, XPlane };

class Receiver {
public:
    virtual ~Receiver() = default;
    // Copies the next waiting datagram into buffer and returns its full size (larger than
    // capacity when it was cut); -1 when none waits. Never blocks.
    virtual long Receive(unsigned char* buffer, size_t capacity) = 0;
    // "127.0.0.1:5500", "[::1]:49003": where it receives, with the port actually bound.
    virtual std::string Address() const = 0;
    // A descriptor that is readable when a datagram waits (-1: none to wait on).
    virtual int Handle() const { return -1; }
};

// Binds a UDP socket to a numeric IPv4 or IPv6 address (brackets allowed) and port (0: any
// free one). Null with *error set: a bad address, a port in use.
std::unique_ptr<Receiver> OpenUdpReceiver(const std::string& address, int port, std::string* error);

}  // namespace sources
