// Datagrams handed to the program (the page's, from its server) go through the same live feed
// as the desktop's UDP socket: the queue keeps them in order and bounded, and the two paths
// judge every datagram alike (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sources/DatagramQueue.h"
#include "sources/FlightFeed.h"
#include "sources/Protocols.h"
#include "tests/sources/packets.h"
#include "tests/sources/sender.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

void Push(sources::DatagramQueue& queue, const Bytes& d) { queue.Push(d.data(), d.size()); }

TEST(DatagramQueue, InOrderCutLikeASocketOldestDropped) {
    sources::DatagramQueue queue("10.0.0.2:5500", 3);
    EXPECT_EQ(queue.Address(), "10.0.0.2:5500");
    unsigned char buffer[sources::kMaxPacketLength + 1];
    EXPECT_EQ(queue.Receive(buffer, sizeof buffer), -1);  // nothing waits
    const Bytes longOne(70000, 'x');
    for (const Bytes& d : {Of("a"), Of(""), longOne, Of("d")}) Push(queue, d);
    EXPECT_EQ(queue.Dropped(), 1);  // "a", the oldest
    EXPECT_EQ(queue.Receive(buffer, sizeof buffer), 0);
    // Too long for any protocol: its full size, with as much as the buffer holds.
    EXPECT_EQ(queue.Receive(buffer, sizeof buffer), 70000);
    EXPECT_EQ(buffer[sizeof buffer - 1], 'x');
    EXPECT_EQ(queue.Receive(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'd');
    EXPECT_EQ(queue.Receive(buffer, sizeof buffer), -1);
    queue.Push(nullptr, 5);  // no bytes: nothing queued
    EXPECT_EQ(queue.Receive(buffer, sizeof buffer), -1);
}

// A valid FlightGear line, one with a byte changed, several lines in one datagram, lines that
// fill a datagram to about the longest packet, random bytes of any length up to beyond it, or
// an X-Plane packet read as FlightGear.
Bytes RandomDatagram(std::mt19937& random, int i) {
    std::string line = std::to_string(1 + i) + "." + std::to_string(random() % 100) + ",1" +
                       std::to_string(random() % 300) + ",5000,-500,0,4767,21340";
    switch (random() % 7) {
    case 0: return Of(line + "\n");
    case 1: line[random() % line.size()] = char(random()); return Of(line);
    case 2: return Of(line + "\n# comment\n" + line + ",1\n,,\n");
    case 3: {
        Bytes b(random() % 3 ? random() % 600 : sources::kMaxPacketLength - 2 + random() % 5);
        for (unsigned char& c : b) c = static_cast<unsigned char>(random());
        return b;
    }
    case 4: return testpackets::XPlane({testpackets::Record(3, {150, 0, 0, 0, 0, 0, 0, 0})});
    case 5: {
        const size_t size = sources::kMaxPacketLength - 1 + random() % 3;
        std::string text = "#";
        while (text.size() + line.size() + 1 < size) text += "#";
        return Of(text.substr(0, size - line.size() - 1) + "\n" + line);
    }
    default: return Of("");
    }
}

void ExpectSameView(const sources::FeedView& a, const sources::FeedView& b, int round) {
    ASSERT_EQ(a.show, b.show) << round;
    ASSERT_TRUE(a.lost == b.lost) << round;
    if (a.show) {
        ASSERT_EQ(a.airspeed, b.airspeed) << round;
        ASSERT_EQ(a.altitude, b.altitude) << round;
        ASSERT_EQ(a.verticalSpeed, b.verticalSpeed) << round;
        ASSERT_EQ(a.acceleration, b.acceleration) << round;
    }
}

// The same datagrams over a UDP socket (the desktop) and through the queue (the page): the same
// views tick by tick, flags included, and the same count of malformed lines and packets.
TEST(DatagramQueue, JudgesEveryDatagramAsTheSocketDoes) {
    const sources::FlightLimits limits{780, 20, 55000, 30000};
    for (const auto kind : {sources::FeedOptions::Kind::FlightGear, sources::FeedOptions::Kind::XPlane}) {
        sources::FeedOptions options;
        options.kind = kind;
        std::string error;
        auto desktop = sources::OpenFeed(options, &error);
        ASSERT_TRUE(desktop) << error;
        auto queue = std::make_unique<sources::DatagramQueue>("127.0.0.1:5500", 4096);
        sources::DatagramQueue& pageQueue = *queue;
        const auto protocol = kind == sources::FeedOptions::Kind::XPlane ? sources::Protocol::XPlane
                                                                          : sources::Protocol::FlightGear;
        auto page = sources::OpenLiveFeed(std::move(queue), protocol, sources::Reading::FlightModel);
        testpackets::Sender sender(desktop->Describe());
        std::mt19937 random(kind == sources::FeedOptions::Kind::XPlane ? 31 : 37);
        uint64_t now = 1000;
        int i = 0;
        for (int round = 0; round < 1500; ++round) {
            for (int n = int(random() % 6); n > 0; --n, ++i) {
                const Bytes d = RandomDatagram(random, i);
                sender.Send(d.data(), d.size());
                pageQueue.Push(d.data(), d.size());
            }
            now += random() % 8 ? 20 : 1200;  // now and then a silence long enough for the flags
            ExpectSameView(desktop->Tick(now, 20, limits), page->Tick(now, 20, limits), round);
        }
        EXPECT_GT(desktop->Malformed(), 100);
        EXPECT_EQ(page->Malformed(), desktop->Malformed());
    }
}

}  // namespace
