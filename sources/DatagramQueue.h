#pragma once
// Datagrams the program is handed rather than receives (the page gets the simulator's from
// its server): a receiver like the UDP socket, for the same live feed.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sources/FlightFeed.h"
#include "sources/Receiver.h"

namespace sources {

class DatagramQueue : public Receiver {
public:
    // `address` is where the datagrams were received; `capacity` the datagrams kept, beyond
    // which the oldest is dropped (and counted).
    DatagramQueue(std::string address, size_t capacity);

    // Keeps a copy, cut as the socket's receive buffer cuts a datagram too long for any
    // protocol (its full size is still reported).
    void Push(const unsigned char* bytes, size_t size);
    void Clear() { queue_.clear(); }
    long Dropped() const { return dropped_; }

    long Receive(unsigned char* buffer, size_t capacity) override;
    std::string Address() const override { return address_; }

private:
    struct Datagram {
        std::vector<unsigned char> bytes;
        size_t size;
    };
    std::string address_;
    size_t capacity_;
    std::deque<Datagram> queue_;
    long dropped_ = 0;
};

// The live feed of a simulator whose datagrams come from `receiver`, parsed as `protocol`.
std::unique_ptr<FlightFeed> OpenLiveFeed(std::unique_ptr<Receiver> receiver, Protocol protocol, Reading reading);

}  // namespace sources
