/*
 * Passes datagrams on in arrival order: Push copies each to the back of a bounded queue, Receive
 * removes one from the front.
 */
#include "sources/DatagramQueue.h"

#include <algorithm>
#include <cstring>

#include "sources/Protocols.h"

namespace sources {

namespace {
// One byte more than any packet a protocol accepts: enough to know that it was too long.
constexpr size_t kKeptBytes = std::max(kMaxPacketLength, kMaxLineLength) + 1;
}  // namespace

// At least 1, since with 0 Push would pop from an empty queue.
DatagramQueue::DatagramQueue(std::string address, size_t capacity)
    : address_(std::move(address)), capacity_(std::max<size_t>(capacity, 1)) {}

void DatagramQueue::Push(const unsigned char* bytes, size_t size) {
    if (!bytes && size > 0)
        return;
    if (queue_.size() == capacity_) {
        queue_.pop_front();
        ++dropped_;
    }
    const size_t kept = std::min(size, kKeptBytes);
    queue_.push_back(Datagram{std::vector<unsigned char>(bytes, bytes + kept), size});
}

long DatagramQueue::Receive(unsigned char* buffer, size_t capacity) {
    // An empty datagram returns 0, so only -1 ends a reader's draining loop.
    if (queue_.empty())
        return -1;
    const Datagram& d = queue_.front();
    const size_t copied = std::min(capacity, d.bytes.size());
    if (copied > 0)
        std::memcpy(buffer, d.bytes.data(), copied);
    // Read before the pop, which destroys what `d` refers to. It may exceed `capacity`, which
    // tells the reader the datagram was cut.
    const long size = long(d.size);
    queue_.pop_front();
    return size;
}

}  // namespace sources
