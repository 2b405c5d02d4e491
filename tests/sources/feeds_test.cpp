// The feeds: the acceleration derived from a source's airspeeds, replays at their own pace,
// and live UDP feeds on a loopback socket, through to the application's tapes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sources/Derivation.h"
#include "sources/FlightFeed.h"
#include "sources/Protocols.h"
#include "sources/Receiver.h"
#include "tests/sources/packets.h"
#include "tests/support/app_fixture.h"

namespace {

using sources::FeedOptions;
using sources::FeedView;

// Drives the feeds directly through Tick(now, step, limits) with made-up milliseconds, then twice
// through the running program. A replay moves on by the step alone, so its tests pass 0 as the
// time; a live feed uses the time to date arrivals and measure silence. Live tests bind a port,
// read its number back from Describe() and send to it before the Tick that is to read the data.
// The limits here are airspeed, acceleration, altitude and vertical speed, in that order.
const sources::FlightLimits kLimits{780, 20, 55000, 30000};

TEST(AccelerationFilter, SlopeOverTheLastSecond) {
    sources::AccelerationFilter filter;
    // Without samples there is no slope, and the answer is 0.
    EXPECT_EQ(filter.Acceleration(), 0);
    for (int i = 0; i <= 30; ++i) filter.Add(100 + i * 0.1, 50 + 5 * (i * 0.1));
    EXPECT_NEAR(filter.Acceleration(), 5, 1e-9);
    // The slope changes: a second later only the new one is left.
    for (int i = 1; i <= 10; ++i) filter.Add(103 + i * 0.1, 65 - 2 * (i * 0.1));
    // The sample at 103.0 s (65 kt) belongs to both slopes, so the last second runs from 65 to 63
    // kt: exactly -2. Older samples left in the window would pull the result up.
    EXPECT_NEAR(filter.Acceleration(), -2, 1e-9);
}

// Works on pairs half a second apart: 100 to 110 kt gives 10 / 0.5 = 20 kt/s.
TEST(AccelerationFilter, TimeGoingBackwardsStartsAfresh) {
    sources::AccelerationFilter filter;
    filter.Add(50, 100);
    filter.Add(50.5, 110);
    EXPECT_NEAR(filter.Acceleration(), 20, 1e-9);
    filter.Add(1, 0);  // the simulator was reset
    // The earlier samples are gone and a single one has no slope, so the answer is 0 again.
    EXPECT_EQ(filter.Acceleration(), 0);
    filter.Add(1.5, -1);
    EXPECT_NEAR(filter.Acceleration(), -2, 1e-9);
    // Now 0 to 1 kt over 0.5 s gives 2. Kept beside the old sample, it would leave two speeds for
    // one moment.
    filter.Add(1.5, 1);  // the same moment again replaces it
    EXPECT_NEAR(filter.Acceleration(), 2, 1e-9);
}

// The slope of a least-squares line over a window symmetric about its middle is a parabola's
// derivative there: airspeed t^2 at t = 10 reads 2 x 9.5 over the last second.
TEST(AccelerationFilter, TheWindowIsOneSecondOfSourceTime) {
    sources::AccelerationFilter filter;
    for (int i = 0; i <= 100; ++i) filter.Add(i * 0.1, (i * 0.1) * (i * 0.1));
    EXPECT_NEAR(filter.Acceleration(), 19, 1e-6);
}

// Opens text as a recording; the name is there for error messages. The columns are time, airspeed,
// altitude, vertical speed, three more values and, optionally, a recorded acceleration. EXPECT is
// used because ASSERT cannot return from a function with a result.
std::unique_ptr<sources::FlightFeed> Replay(const std::string& text) {
    std::string error;
    auto feed = sources::OpenReplay("test.csv", text, sources::Reading::FlightModel, &error);
    EXPECT_TRUE(feed) << error;
    return feed;
}

TEST(Replay, PlaysAtItsOwnPaceBetweenItsLines) {
    auto feed = Replay("# a comment\n0,0,0,0,0,0,0\n1.00,100,1000,600,0,0,0\n1.10,110,1100,600,0,0,0\n");
    // The all-zero line is passed over, and the first tick shows the first real line, at 1.00 s,
    // without advancing.
    FeedView v = feed->Tick(0, 20, kLimits);
    EXPECT_TRUE(v.show);
    EXPECT_EQ(v.airspeed, 100);
    EXPECT_FALSE(v.ended);
    v = feed->Tick(0, 20, kLimits);  // 1.02 s
    // A fifth of the way from 1.00 to 1.10 s: 100 + 0.2 * 10 = 102.
    EXPECT_FLOAT_EQ(v.airspeed, 102);
    EXPECT_FLOAT_EQ(v.altitude, 1020);
    EXPECT_EQ(v.acceleration, 20) << "100 kt/s, shown at the limit of its bar";
    for (int i = 0; i < 3; ++i) v = feed->Tick(0, 20, kLimits);  // 1.08 s
    EXPECT_FALSE(v.ended);
    v = feed->Tick(0, 20, kLimits);  // 1.10 s: the last line
    EXPECT_EQ(v.airspeed, 110);
    EXPECT_TRUE(v.ended);
    feed->Resume(0);  // Start after the end plays it again
    EXPECT_EQ(feed->Tick(0, 20, kLimits).airspeed, 100);
    // Neither the comment nor the all-zero line counts as malformed.
    EXPECT_EQ(feed->Malformed(), 0);
}

TEST(Replay, PausedReplayGoesOnWhereItStood) {
    auto feed = Replay("1,100,0,0,0,0,0\n2,200,0,0,0,0,0\n");
    // The first tick stands at 1.00 s and the other 24 add 0.48 s. Resume must leave that position
    // alone, so the next tick lands on 1.50 s, halfway from 100 to 200 kt.
    for (int i = 0; i < 25; ++i) feed->Tick(0, 20, kLimits);
    feed->Resume(0);
    EXPECT_FLOAT_EQ(feed->Tick(0, 20, kLimits).airspeed, 150);
}

TEST(Replay, RecordedAccelerationAndClampedValues) {
    auto feed = Replay("1,900,60000,-40000,0,0,0,-25\n2,-5,-10,40000,0,0,0,3.5\n");
    // A step of 1000 ms goes from one line straight to the next, so no interpolated value is
    // involved.
    FeedView v = feed->Tick(0, 1000, kLimits);
    EXPECT_EQ(v.airspeed, 780);
    EXPECT_EQ(v.altitude, 55000);
    EXPECT_EQ(v.verticalSpeed, -30000);
    EXPECT_EQ(v.acceleration, -20);
    v = feed->Tick(0, 1000, kLimits);
    // Airspeed and altitude have a floor of 0, while vertical speed and acceleration are limited
    // alike in both directions.
    EXPECT_EQ(v.airspeed, 0);
    EXPECT_EQ(v.altitude, 0);
    EXPECT_EQ(v.verticalSpeed, 30000);
    // The recorded column wins: derived from the falling airspeed, the acceleration would sit at
    // -20.
    EXPECT_EQ(v.acceleration, 3.5f);
}

TEST(Replay, BadLinesAreDroppedAndCounted) {
    // Times are checked against the last accepted line: after 1, both 0.5 and the second 1 are
    // dropped, and 2 is taken.
    auto feed = Replay("1,100,0,0,0,0,0\ngarbage\n0.5,1,2,3,4,5,6\n1,5,5,5,5,5,5\n2,200,0,0,0,0,0\n1,2,3\n");
    EXPECT_EQ(feed->Malformed(), 4);  // garbled, back in time, the same time again, short
    std::string error;
    // A recording with no usable line is refused with a null feed and a message, not opened as an
    // empty replay.
    EXPECT_FALSE(sources::OpenReplay("empty.csv", "# nothing\n0,0,0,0,0,0,0\n", sources::Reading::FlightModel, &error));
    EXPECT_NE(error.find("empty.csv holds no flight data"), std::string::npos) << error;
}

// A recording that cannot be read says why, and a FIFO nobody writes to reads as empty at
// once instead of holding the program before its window.
TEST(Replay, FilesThatCannotBePlayedSayWhy) {
    const std::string dir = testing::TempDir() + "orvale_replay_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file, message;
    };
    const Case cases[] = {
        {dir + "/missing.csv", "cannot read " + dir + "/missing.csv: " + std::strerror(ENOENT)},
        {dir, "cannot read " + dir + ": " + std::strerror(EISDIR)},
        {fifo, fifo + " holds no flight data"},
    };
    alarm(10);  // a replay that waits for a writer ends the test here
    for (const Case& c : cases) {
        FeedOptions options;
        options.kind = FeedOptions::Kind::Replay;
        options.file = c.file;
        std::string error;
        EXPECT_FALSE(sources::OpenFeed(options, &error)) << c.file;
        EXPECT_EQ(error.substr(0, c.message.size()), c.message);
    }
    alarm(0);
    unlink(fifo.c_str());
    rmdir(dir.c_str());
}

// A sender on loopback to the port a feed bound.
class Sender {
public:
    // Takes the port from behind the last colon, as the description has text and possibly other
    // colons before it.
    explicit Sender(const std::string& described) : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(uint16_t(std::stoi(described.substr(described.rfind(':') + 1))));
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { close(fd_); }
    // Callers run Tick straight after sending, without waiting, and so rely on loopback having
    // delivered the datagram by then.
    void Send(const void* bytes, size_t size) {
        ASSERT_EQ(sendto(fd_, bytes, size, 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_), ssize_t(size));
    }
    void Send(const std::string& text) { Send(text.data(), text.size()); }

private:
    int fd_;
    sockaddr_in to_{};
};

std::unique_ptr<sources::FlightFeed> Live(FeedOptions::Kind kind, std::string* described) {
    FeedOptions options;
    options.kind = kind;
    // Port 0 lets the system pick a free one, so tests do not collide; the number is known once
    // the feed is open, through Describe().
    options.port = 0;
    std::string error;
    auto feed = sources::OpenFeed(options, &error);
    EXPECT_TRUE(feed) << error;
    if (feed) *described = feed->Describe();
    return feed;
}

TEST(LiveFeed, FlightGearOverLoopback) {
    std::string described;
    auto feed = Live(FeedOptions::Kind::FlightGear, &described);
    ASSERT_TRUE(feed);
    EXPECT_EQ(described.rfind("FlightGear, 127.0.0.1:", 0), 0u) << described;
    Sender sender(described);
    EXPECT_TRUE(feed->Tick(1000, 20, kLimits).lost.Any()) << "no data yet";
    sender.Send("0.000,0,0,0,0,0,0\n");  // FlightGear before its simulation runs
    FeedView v = feed->Tick(1020, 20, kLimits);
    EXPECT_FALSE(v.show);
    EXPECT_TRUE(v.lost.Any());
    sender.Send("10.0,118,5000,-500,0,0,0\n");
    sender.Send("10.5,119,4995,-500,0,0,0\nnot a line\n");
    v = feed->Tick(1040, 20, kLimits);
    ASSERT_TRUE(v.show);
    EXPECT_FALSE(v.lost.Any());
    EXPECT_EQ(v.airspeed, 119);
    EXPECT_EQ(v.altitude, 4995);
    EXPECT_EQ(v.verticalSpeed, -500);
    EXPECT_NEAR(v.acceleration, 2, 1e-6);
    EXPECT_EQ(feed->Malformed(), 1);
    // Silence: the flags show after about a second, and go when data comes back.
    EXPECT_FALSE(feed->Tick(2040, 20, kLimits).lost.Any());
    EXPECT_TRUE(feed->Tick(2060, 20, kLimits).lost.Any());
    sender.Send("11.5,120,4990,-500,0,0,0");
    v = feed->Tick(2080, 20, kLimits);
    EXPECT_FALSE(v.lost.Any());
    EXPECT_EQ(v.airspeed, 120);
}

// One garbled field flags its own quantity only, and the line counts once as malformed.
TEST(LiveFeed, EachQuantityIsFlaggedOnItsOwn) {
    std::string described;
    auto feed = Live(FeedOptions::Kind::FlightGear, &described);
    ASSERT_TRUE(feed);
    Sender sender(described);
    sender.Send("10.0,118,5000,-500,0,0,0\n");
    FeedView v = feed->Tick(1000, 20, kLimits);
    EXPECT_EQ(v.lost, (sources::QuantityFlags{false, false, false}));
    for (int i = 1; i <= 11; ++i) {
        sender.Send(std::to_string(10 + i * 0.1) + ",12x," + std::to_string(5000 - i) + ",,0,0,0\n");
        v = feed->Tick(1000 + uint64_t(i) * 100, 20, kLimits);
        ASSERT_TRUE(v.show);
        EXPECT_EQ(v.altitude, float(5000 - i)) << "the valid field of a garbled line is shown";
    }
    EXPECT_EQ(v.lost, (sources::QuantityFlags{true, false, true})) << "1.1 s without a valid airspeed or vertical speed";
    EXPECT_EQ(v.airspeed, 118) << "the last valid airspeed is held";
    EXPECT_EQ(feed->Malformed(), 11);
}

// Stop and Start do not make lost data look fresh: the loss timer runs on through Resume.
TEST(LiveFeed, ResumeKeepsWhatWasLost) {
    std::string described;
    auto feed = Live(FeedOptions::Kind::FlightGear, &described);
    ASSERT_TRUE(feed);
    Sender sender(described);
    sender.Send("10.0,118,5000,-500,0,0,0\n");
    ASSERT_FALSE(feed->Tick(1000, 20, kLimits).lost.Any());
    EXPECT_TRUE(feed->Tick(2100, 20, kLimits).lost.Any());
    feed->Resume(2100);
    EXPECT_TRUE(feed->Tick(2120, 20, kLimits).lost.Any()) << "the source died before the stop";
    EXPECT_TRUE(feed->Tick(2500, 20, kLimits).lost.Any());
}

// What queued while the clock stood is history, not the flight now.
TEST(LiveFeed, ResumeDropsWhatQueuedWhileStopped) {
    std::string described;
    auto feed = Live(FeedOptions::Kind::FlightGear, &described);
    ASSERT_TRUE(feed);
    Sender sender(described);
    sender.Send("10.0,118,5000,-500,0,0,0\n");
    feed->Resume(1000);
    const FeedView v = feed->Tick(1020, 20, kLimits);
    EXPECT_FALSE(v.show);
    EXPECT_TRUE(v.lost.Any());
}

// A datagram longer than the receive buffer is reported at its full length, and the feed
// counts it as malformed instead of parsing its cut front as a whole packet.
TEST(LiveFeed, ADatagramCutByTheBufferIsMalformed) {
    std::string error;
    auto receiver = sources::OpenUdpReceiver("127.0.0.1", 0, &error);
    ASSERT_TRUE(receiver) << error;
    Sender sender("x:" + receiver->Address().substr(receiver->Address().rfind(':') + 1));
    const std::string line = "10.0,118,5000,-500,0,0,0\n";
    sender.Send(line);
    unsigned char small[10];
    EXPECT_EQ(receiver->Receive(small, sizeof small), long(line.size()));

    std::string described;
    auto feed = Live(FeedOptions::Kind::XPlane, &described);
    ASSERT_TRUE(feed);
    Sender xplane(described);
    using testpackets::Record;
    std::vector<std::vector<unsigned char>> rows = {Record(3, {120, 0, 0, 0, 0, 0, 0, 0}),
                                                    Record(4, {0, 0, -500, 0, 0, 0, 0, 0}),
                                                    Record(20, {0, 0, 5000, 0, 0, 5000, 0, 0})};
    while (rows.size() <= sources::kMaxXPlaneRows) rows.push_back(Record(40, {1, 2, 3, 4, 5, 6, 7, 8}));
    const auto big = testpackets::XPlane(rows);
    xplane.Send(big.data(), big.size());
    EXPECT_FALSE(feed->Tick(1000, 20, kLimits).show);
    EXPECT_EQ(feed->Malformed(), 1);
}

TEST(LiveFeed, XPlaneWithoutItsTimesUsesTheArrivalTime) {
    std::string described;
    auto feed = Live(FeedOptions::Kind::XPlane, &described);
    ASSERT_TRUE(feed);
    Sender sender(described);
    using testpackets::Record;
    // Airspeed is the first value of record 3, vertical speed the third of record 4, altitude the
    // third of record 20. With no times record, the clock passed to Tick has to date the sample.
    auto packet = [](float airspeed) {
        return testpackets::XPlane({Record(3, {airspeed, 0, 0, 0, 0, 0, 0, 0}), Record(4, {0, 0, 1200, 0, 0, 0, 0, 0}),
                                    Record(20, {0, 0, 3000, 0, 0, 2990, 0, 0})});
    };
    auto first = packet(100);
    sender.Send(first.data(), first.size());
    FeedView v = feed->Tick(5000, 20, kLimits);
    EXPECT_EQ(v.airspeed, 100);
    EXPECT_EQ(v.verticalSpeed, 1200);
    EXPECT_EQ(v.altitude, 3000);
    auto second = packet(101);
    sender.Send(second.data(), second.size());
    v = feed->Tick(5500, 20, kLimits);
    EXPECT_NEAR(v.acceleration, 2, 1e-6) << "1 kt over the half second between arrivals";
}

TEST(LiveFeed, AFloodCostsABoundedShareOfATick) {
    std::string described;
    auto feed = Live(FeedOptions::Kind::FlightGear, &described);
    ASSERT_TRUE(feed);
    Sender sender(described);
    for (int i = 1; i <= 6000; ++i) sender.Send(std::to_string(i) + ",1,2,3,4,5,6");
    // The socket's buffer keeps only part of them; each tick takes at most its share.
    FeedView v = feed->Tick(0, 20, kLimits);
    EXPECT_TRUE(v.show);
    // Counts the ticks that brought a sample, the first included. The loop ends because show turns
    // false once the socket is drained, even though the clock stands at 0 and no silence builds
    // up.
    int ticks = 1;
    while (feed->Tick(0, 20, kLimits).show) ++ticks;
    EXPECT_LE(ticks, 3);
}

TEST(LiveFeed, RefusedAddressesAndPortsInUse) {
    std::string described;
    // Has to stay open through the loop below, since it holds the port that the first case asks
    // for.
    auto first = Live(FeedOptions::Kind::FlightGear, &described);
    ASSERT_TRUE(first);
    struct Case {
        const char* listen;
        int port;
        const char* message;
    };
    const int used = std::stoi(described.substr(described.rfind(':') + 1));
    const Case cases[] = {
        {"127.0.0.1", used, "cannot receive on 127.0.0.1:"},
        {"localhost", 5500, "invalid listen address 'localhost'"},
        {"1.2.3", 5500, "invalid listen address"},
        {"", 5500, "invalid listen address"},
        {"[::1", 5500, "invalid listen address"},
    };
    for (const Case& c : cases) {
        FeedOptions options;
        options.kind = FeedOptions::Kind::XPlane;
        options.listen = c.listen;
        options.port = c.port;
        std::string error;
        EXPECT_FALSE(sources::OpenFeed(options, &error)) << c.listen;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    FeedOptions v6;
    v6.kind = FeedOptions::Kind::XPlane;
    v6.listen = "[::1]";
    std::string error;
    auto feed = sources::OpenFeed(v6, &error);
    // Without IPv6 the feed is null and the test passes without checking the description.
    if (feed) {  // where the machine has IPv6
        EXPECT_EQ(feed->Describe().rfind("X-Plane, [::1]:", 0), 0u) << feed->Describe();
    }
}

// The whole program started with a FlightGear feed on loopback, and a sender to it.
class FedApp : public testing::Test {
protected:
    // The order matters: the feed must be bound before the program gets its pointer, and the
    // sender needs the port from its description.
    void SetUp() override {
        feed = Live(FeedOptions::Kind::FlightGear, &described);
        ASSERT_TRUE(feed);
        std::string error;
        ASSERT_TRUE(appfixture::StartApp(&error, feed.get())) << error;
        sender = std::make_unique<Sender>(described);
    }
    // The program was handed a bare pointer to the feed, so it stops here, before the fixture's
    // members are destroyed.
    void TearDown() override { appfixture::StopApp(); }

    std::string described;
    std::unique_ptr<sources::FlightFeed> feed;
    std::unique_ptr<Sender> sender;
};

// The tapes, bars and readouts follow the packets.
TEST_F(FedApp, TheApplicationShowsWhatArrives) {
    Sender& sender = *this->sender;
    EXPECT_EQ(appfixture::WindowText(demoApp.mainWindow).find(" \u2014 FlightGear, 127.0.0.1:"), 25u);
    EXPECT_EQ(appfixture::WindowText(demoApp.startButton), "Stop") << "the clock runs from the start";
    sender.Send("3.0,123.5,4321.5,-640,0,0,0\n");
    headless::Run(40);
    EXPECT_EQ(demoApp.flight.airspeed, 123.5f);
    EXPECT_EQ(demoApp.flight.altitude, 4321.5f);
    EXPECT_EQ(demoApp.flight.verticalSpeed, -640);
    EXPECT_FALSE(demoApp.flightLost.Any());
    EXPECT_EQ(appfixture::WindowText(demoApp.readouts[2]), "-640 fpm");
    // The user cannot fight the source: presets and bars leave its values alone.
    appfixture::ClickControl(demoApp.stressButton);
    appfixture::SendScroll(demoApp.scrollBars[1], SB_THUMBPOSITION, 0);
    EXPECT_EQ(demoApp.flight.airspeed, 123.5f);
    EXPECT_EQ(demoApp.flight.altitude, 4321.5f);
    headless::Run(1100);
    EXPECT_TRUE(demoApp.flightLost.Any());
    EXPECT_EQ(demoApp.flight.airspeed, 123.5f) << "lost data holds the last values";
}

// Steady values after a silence: the window shows what a full draw of them shows.
TEST_F(FedApp, SteadyValuesAfterASilenceLeaveAWholePicture) {
    headless::Run(1500);
    ASSERT_TRUE(demoApp.flightLost.Any());
    for (int i = 0; i < 10; ++i) {
        sender->Send(std::to_string(1 + i) + ",120,5000,-500,0,0,0\n");
        headless::Run(100);
    }
    ASSERT_FALSE(demoApp.flightLost.Any());
    const Surface shown = appfixture::MainPicture();
    InvalidateRect(demoApp.mainWindow, nullptr, FALSE);
    headless::Pump();
    EXPECT_TRUE(shown.pixels == appfixture::MainPicture().pixels);
}

}  // namespace
