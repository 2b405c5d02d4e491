// Flight sources driving the whole program in the headless host, on its virtual clock: a
// recording replayed shows the pictures it was made from, tick for tick; a live feed that
// falls silent raises the failure flags after about a second, and data coming back clears them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/DemoApp.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "support/case_names.h"
#include "support/app_fixture.h"
#include "sources/FlightFeed.h"
#include "platform/user/window_system.h"
#include "sources/Recorder.h"

namespace {

// Pictures compared by a 64-bit FNV-1a digest of their pixels: a run keeps one per tick.
uint64_t Digest(const Surface& s) {
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < s.height; ++y) {
        const uint32_t* row = s.Row(y);
        for (int x = 0; x < s.width; ++x) {
            hash = (hash ^ row[x]) * 1099511628211ull;
        }
    }
    return hash;
}

// Start-up as WinMain runs it, with the feed in place first (as main() sets it).
void StartWithFeed(sources::FlightFeed* feed) {
    const HINSTANCE instance = appfixture::StartHost();
    demoApp.feed = feed;
    ASSERT_TRUE(StartApplication(instance, SW_SHOWNORMAL));
    headless::Pump();
}

void Tick() { headless::Run(demoApp.flight.tickInterval); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TempPath(const std::string& name) {
    const std::string path = testing::TempDir() + "orvale_" + name + "_" + std::to_string(getpid()) + ".csv";
    std::remove(path.c_str());
    return path;
}

struct FlightCase {
    std::string name;
    int button;        // the preset that starts the flight
    int ticks;
    int moveAtTick;    // the airspeed bar dragged at this tick (-1: never)
};

class RecordReplayTest : public testing::TestWithParam<FlightCase> {
protected:
    void TearDown() override {
        appfixture::StopApp();
        std::remove(path_.c_str());
    }
    std::string path_;
};

TEST_P(RecordReplayTest, ReplayShowsTheRecordedPicturesTickForTick) {
    const FlightCase& c = GetParam();
    path_ = TempPath(c.name);
    std::vector<uint64_t> recorded;
    {
        sources::Recorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(path_, &error)) << error;
        ASSERT_TRUE(appfixture::StartApp(&error)) << error;
        demoApp.recorder = &recorder;
        SendMessageA(demoApp.mainWindow, WM_COMMAND, MAKEWPARAM(c.button, 0), 0);
        headless::Pump();
        for (int tick = 0; tick < c.ticks + 1; ++tick) {
            if (tick == c.moveAtTick)
                appfixture::SendScroll(demoApp.scrollBars[1], SB_THUMBPOSITION, 120);
            Tick();
            recorded.push_back(Digest(appfixture::MainPicture()));
        }
        appfixture::StopApp();
    }
    std::string error;
    const std::unique_ptr<sources::FlightFeed> replay =
        sources::OpenReplay(path_, ReadFile(path_), sources::Reading::FlightModel, &error);
    ASSERT_TRUE(replay) << error;
    ASSERT_EQ(replay->Malformed(), 0);
    StartWithFeed(replay.get());
    // The last line ends the replay, which stops the clock (the button then reads Start).
    for (int tick = 0; tick < c.ticks; ++tick) {
        Tick();
        ASSERT_EQ(Digest(appfixture::MainPicture()), recorded[size_t(tick)]) << "tick " << tick + 1;
    }
}

// A second with the clock stopped: the live window stood still, and so does the replay for
// that second, before it goes on with what followed.
TEST_F(RecordReplayTest, AStoppedClockStandsStillInTheReplay) {
    path_ = TempPath("stopped_clock");
    std::vector<float> live;
    {
        sources::Recorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(path_, &error)) << error;
        ASSERT_TRUE(appfixture::StartApp(&error)) << error;
        demoApp.recorder = &recorder;
        SendMessageA(demoApp.mainWindow, WM_COMMAND, MAKEWPARAM(kResetButtonId, 0), 0);
        headless::Pump();
        auto run = [&](int ticks) {
            for (int tick = 0; tick < ticks; ++tick) {
                Tick();
                live.push_back(demoApp.flight.airspeed);
            }
        };
        run(30);
        appfixture::ClickControl(demoApp.startButton);  // Stop
        headless::Run(1000);
        for (int tick = 0; tick < 50; ++tick) live.push_back(live.back());
        appfixture::ClickControl(demoApp.startButton);  // Start
        run(31);
        recorder.Close();
        appfixture::StopApp();
    }
    std::string error;
    const std::unique_ptr<sources::FlightFeed> replay =
        sources::OpenReplay(path_, ReadFile(path_), sources::Reading::FlightModel, &error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->Malformed(), 0);
    StartWithFeed(replay.get());
    for (size_t tick = 0; tick + 1 < live.size(); ++tick) {
        Tick();
        ASSERT_EQ(demoApp.flight.airspeed, live[tick]) << "tick " << tick;
    }
}

INSTANTIATE_TEST_SUITE_P(Flights, RecordReplayTest,
                         testing::Values(FlightCase{"stress_through_18000_ft", kStressButtonId, 300, -1},
                                         FlightCase{"reset_descent", kResetButtonId, 150, -1},
                                         FlightCase{"airspeed_dragged_mid_flight", kResetButtonId, 120, 40}),
                         CaseByName());

// The shipped samples: every line reads, and the replay flies what the file says it does.
struct SampleCase {
    std::string name;
    std::string file;
    float firstAltitude[2], lastAltitude[2];  // ranges, ft
    double seconds;                           // from its first line to its last
};

class SampleTest : public testing::TestWithParam<SampleCase> {
protected:
    void TearDown() override { appfixture::StopApp(); }
};

TEST_P(SampleTest, ReplaysToItsEndAndStops) {
    const SampleCase& c = GetParam();
    sources::FeedOptions options;
    options.kind = sources::FeedOptions::Kind::Replay;
    options.file = std::string(ORVALE_SAMPLES_DIR) + "/" + c.file;
    std::string error;
    const std::unique_ptr<sources::FlightFeed> replay = sources::OpenFeed(options, &error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->Malformed(), 0);
    StartWithFeed(replay.get());
    Tick();
    EXPECT_GE(demoApp.flight.altitude, c.firstAltitude[0]);
    EXPECT_LE(demoApp.flight.altitude, c.firstAltitude[1]);
    const int expectedTicks = int(c.seconds * 1000 / demoApp.flight.tickInterval);
    int ticks = 1;
    while (appfixture::WindowText(demoApp.startButton) == "Stop" && ticks < 2 * expectedTicks) {
        Tick();
        ++ticks;
    }
    EXPECT_NEAR(ticks, expectedTicks, 2) << "the replay does not end with its last line";
    EXPECT_GE(demoApp.flight.altitude, c.lastAltitude[0]);
    EXPECT_LE(demoApp.flight.altitude, c.lastAltitude[1]);
    EXPECT_FALSE(demoApp.flightLost.Any()) << "a replay never loses its data";
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest,
                         testing::Values(SampleCase{"takeoff_climb", "takeoff-climb.csv", {0, 100}, {1400, 1600}, 144.317},
                                         SampleCase{"descent_through_18000_ft", "descent.csv", {19000, 19500}, {16000, 17000}, 144.992}),
                         CaseByName());

// A replay steered by its keys, wherever the keyboard is: 10 s back and on, to the start,
// half and twice the speed; a stopped clock shows the new moment at once.
class SteeredReplayTest : public testing::Test {
protected:
    void SetUp() override {
        std::string text, error;
        for (int t = 0; t <= 60; ++t) text += std::to_string(10 + t) + "," + std::to_string(100 + t) + ",1000,0,0,0,0\n";
        replay_ = sources::OpenReplay("climb.csv", text, sources::Reading::FlightModel, &error);
        ASSERT_TRUE(replay_) << error;
        ASSERT_TRUE(appfixture::StartApp(&error, replay_.get())) << error;
    }
    void TearDown() override { appfixture::StopApp(); }
    static void Press(WORD key, char character, int modifiers = 0) {
        headless::Key(demoApp.mainWindow, key, modifiers, character);
        headless::Pump();
    }
    static std::string Title() { return appfixture::WindowText(demoApp.mainWindow); }
    std::unique_ptr<sources::FlightFeed> replay_;
};

TEST_F(SteeredReplayTest, KeysMoveAStoppedReplayAndShowTheMomentAtOnce) {
    ASSERT_EQ(appfixture::WindowText(demoApp.startButton), "Stop");
    for (int i = 0; i < 100; ++i) Tick();  // 2 s in
    Press('S', 's', headless::kAlt);
    ASSERT_EQ(appfixture::WindowText(demoApp.startButton), "Start");
    struct Step {
        const char* name;
        WORD key;
        char character;
        float airspeed;
    };
    const Step steps[] = {{"]", 0xDD, ']', 112}, {"] again", 0xDD, ']', 122}, {"[", 0xDB, '[', 112},
                          {"Home", VK_HOME, 0, 100},  {"[ at the start", 0xDB, '[', 100},
                          {"] past the end", 0xDD, ']', 110}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Press(step.key, step.character);
        EXPECT_FLOAT_EQ(demoApp.flight.airspeed, step.airspeed);
        EXPECT_EQ(appfixture::WindowText(demoApp.readouts[1]), std::to_string(int(step.airspeed)) + " kts");
    }
    for (int i = 0; i < 5; ++i) Press(0xDD, ']');
    EXPECT_FLOAT_EQ(demoApp.flight.airspeed, 160) << "held at the last line";
    Press('S', 's', headless::kAlt);  // plays on from there: the last line, so it ends at once
    Tick();
    EXPECT_EQ(appfixture::WindowText(demoApp.startButton), "Start");
}

// A moment the recording marks as lost shows its flag at once, and the next one clears it.
TEST(SteeredReplay, AJumpIntoALostStretchShowsItsFlagAtOnce) {
    std::string text, error;
    for (int t = 0; t <= 60; ++t)
        text += std::to_string(10 + t) + (t >= 20 && t <= 35 ? ",," : "," + std::to_string(100 + t) + ",") +
                "1000,0," + (t >= 20 && t <= 35 ? "," : "0,") + "1000,0,\n";
    const std::unique_ptr<sources::FlightFeed> replay =
        sources::OpenReplay("lost.csv", text, sources::Reading::FlightModel, &error);
    ASSERT_TRUE(replay) << error;
    ASSERT_EQ(replay->Malformed(), 0);
    ASSERT_TRUE(appfixture::StartApp(&error, replay.get())) << error;
    headless::Key(demoApp.mainWindow, 'S', headless::kAlt, 's');
    headless::Key(demoApp.mainWindow, VK_HOME, 0, 0);
    headless::Pump();
    EXPECT_FALSE(demoApp.flightLost.airspeed);
    struct Step {
        int seconds;
        bool lost;
    };
    for (const Step& step : {Step{10, false}, Step{20, true}, Step{30, true}, Step{40, false}, Step{30, true}}) {
        SCOPED_TRACE(step.seconds);
        headless::Key(demoApp.mainWindow, step.seconds > replay->Position() ? 0xDD : 0xDB, 0,
                      step.seconds > replay->Position() ? ']' : '[');
        headless::Pump();
        EXPECT_DOUBLE_EQ(replay->Position(), step.seconds);
        EXPECT_EQ(demoApp.flightLost.airspeed, step.lost);
        EXPECT_FALSE(demoApp.flightLost.altitude);
        EXPECT_EQ(appfixture::WindowText(demoApp.readouts[1]).empty(), step.lost) << "no number of a lost airspeed";
    }
    appfixture::StopApp();
}

TEST_F(SteeredReplayTest, SpeedKeysGoFromHalfToFourTimesAndTheTitleSaysSoUnlessOne) {
    const std::string plain = Title();
    ASSERT_NE(plain.find("replay of climb.csv"), std::string::npos) << plain;
    struct Step {
        WORD key;
        char character;
        int modifiers;
        const char* suffix;
    };
    const Step steps[] = {{0xBB, '+', headless::kShift, " at 2\u00d7"}, {0xBB, '=', 0, " at 4\u00d7"},
                          {0xBB, '+', headless::kShift, " at 4\u00d7"}, {0xBD, '-', 0, " at 2\u00d7"},
                          {0xBD, '-', 0, ""}, {0xBD, '-', 0, " at \u00bd\u00d7"}, {0xBD, '-', 0, " at \u00bd\u00d7"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.suffix);
        Press(step.key, step.character, step.modifiers);
        EXPECT_EQ(Title(), plain + step.suffix);
    }
    // Half speed: 50 ticks of 20 ms play half a second of the recording.
    const double before = replay_->Position();
    for (int i = 0; i < 50; ++i) Tick();
    EXPECT_NEAR(replay_->Position() - before, 0.5, 1e-9);
}

// A UDP socket that sends FlightGear lines to the feed's port on the loopback.
class Sender {
public:
    explicit Sender(const std::string& description) {
        port_ = std::stoi(description.substr(description.rfind(':') + 1));
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    }
    ~Sender() { close(fd_); }
    void Send(const std::string& line) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port_));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(sendto(fd_, line.data(), line.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  ssize_t(line.size()));
    }

private:
    int port_ = 0;
    int fd_ = -1;
};

std::string Line(double time) {
    char line[128];
    std::snprintf(line, sizeof line, "%.3f,120,5000,-500,118,4990,-480\n", time);
    return line;
}

struct SilenceCase {
    std::string name;
    std::string whileSilent;  // what still arrives meanwhile: none of it is flight data
};

// The program following a FlightGear feed on a free loopback port, and a sender to it.
class FlagTest : public testing::TestWithParam<SilenceCase> {
protected:
    void SetUp() override {
        sources::FeedOptions options;
        options.kind = sources::FeedOptions::Kind::FlightGear;
        options.port = 0;
        std::string error;
        feed = sources::OpenFeed(options, &error);
        ASSERT_TRUE(feed) << error;
        ASSERT_EQ(feed->Describe().rfind("FlightGear, 127.0.0.1:", 0), 0u) << feed->Describe();
        StartWithFeed(feed.get());
        sender = std::make_unique<Sender>(feed->Describe());
    }
    void TearDown() override { appfixture::StopApp(); }

    std::unique_ptr<sources::FlightFeed> feed;
    std::unique_ptr<Sender> sender;
};

TEST_P(FlagTest, FlagsShowAboutASecondAfterTheLastSampleAndGoWhenDataResumes) {
    const Sender& sender = *this->sender;

    double simTime = 10;
    for (int tick = 0; tick < 60; ++tick) {
        sender.Send(Line(simTime += 0.02));
        Tick();
    }
    ASSERT_FALSE(demoApp.flightLost.Any());
    const uint64_t flowing = Digest(appfixture::MainPicture());

    const unsigned long long lastSample = GetTickCount64();
    while (!demoApp.flightLost.Any() && GetTickCount64() - lastSample < 3000) {
        if (!GetParam().whileSilent.empty())
            sender.Send(GetParam().whileSilent);
        Tick();
    }
    const unsigned long long silence = GetTickCount64() - lastSample;
    EXPECT_GT(silence, 900u);
    EXPECT_LE(silence, 1100u);
    EXPECT_NE(Digest(appfixture::MainPicture()), flowing) << "the flags do not show";

    sender.Send(Line(simTime += 1.5));
    Tick();
    EXPECT_FALSE(demoApp.flightLost.Any());
    EXPECT_EQ(Digest(appfixture::MainPicture()), flowing) << "the flags stay after data came back";
}

// Once every quantity is flagged nothing can change until data comes: the clock keeps no
// timer (no wake-up), and a datagram is shown as soon as the loop next looks, not a tick later.
TEST_P(FlagTest, ASilentSourceWithEveryFlagShownRestsUntilDataComes) {
    const Sender& sender = *this->sender;
    const auto clockTimers = [] {
        return std::count_if(win::Sys().timers.begin(), win::Sys().timers.end(),
                             [](const win::Timer& t) { return t.window == demoApp.mainWindow; });
    };

    double simTime = 10;
    for (int tick = 0; tick < 10; ++tick) {
        sender.Send(Line(simTime += 0.02));
        Tick();
    }
    ASSERT_EQ(clockTimers(), 1);
    const uint64_t flowing = Digest(appfixture::MainPicture());
    for (int tick = 0; tick < 150 && clockTimers() > 0; ++tick) {
        if (!GetParam().whileSilent.empty()) sender.Send(GetParam().whileSilent);
        Tick();
    }
    EXPECT_TRUE(demoApp.flightLost.airspeed && demoApp.flightLost.altitude && demoApp.flightLost.verticalSpeed);
    EXPECT_EQ(clockTimers(), 0) << "a silent source keeps the clock ticking";
    EXPECT_TRUE(demoApp.flight.resting);

    sender.Send(Line(simTime += 1.5));
    headless::Pump();
    EXPECT_FALSE(demoApp.flightLost.Any()) << "the data waited for the next tick";
    EXPECT_EQ(Digest(appfixture::MainPicture()), flowing);
    EXPECT_EQ(clockTimers(), 1) << "the clock does not tick on with the data";
}

INSTANTIATE_TEST_SUITE_P(Silences, FlagTest,
                         testing::Values(SilenceCase{"nothing_arrives", ""},
                                         SilenceCase{"simulation_not_running", "0.000,0,0,0,0,0,0\n"},
                                         SilenceCase{"garbled_lines", "12.5,abc,5000,-500\n"}),
                         CaseByName());

// A live flight at FlightGear's usual 10 lines a second, with a silence long enough to raise
// the flags, recorded by the clock and replayed: the same picture at every tick, flags
// included, and the recording spans the flight's own time.
TEST_F(RecordReplayTest, ALiveFlightWithASilenceReplaysTickForTick) {
    path_ = TempPath("live_with_silence");
    sources::FeedOptions options;
    options.kind = sources::FeedOptions::Kind::FlightGear;
    options.port = 0;
    std::string error;
    std::vector<uint64_t> live;
    std::vector<bool> flagged;
    constexpr int kTicks = 300, kSilentFrom = 100, kSilentTo = 190;  // 1.8 s without data
    {
        const std::unique_ptr<sources::FlightFeed> feed = sources::OpenFeed(options, &error);
        ASSERT_TRUE(feed) << error;
        sources::Recorder recorder;
        ASSERT_TRUE(recorder.Open(path_, &error)) << error;
        StartWithFeed(feed.get());
        demoApp.recorder = &recorder;  // after start-up, which clears the application's state
        const Sender sender(feed->Describe());
        for (int tick = 0; tick < kTicks; ++tick) {
            const double t = 20 + tick * 0.02;
            if (tick % 5 == 2 && (tick < kSilentFrom || tick >= kSilentTo)) {
                char line[128];
                std::snprintf(line, sizeof line, "%.3f,%.3f,%.2f,%.2f,0,0,0\n", t, 100 + 3 * t, 8000 - 40 * t,
                              -2400.0 + tick);
                sender.Send(line);
            }
            Tick();
            live.push_back(Digest(appfixture::MainPicture()));
            flagged.push_back(demoApp.flightLost.Any());
        }
        recorder.Close();
        appfixture::StopApp();
        demoApp.recorder = nullptr;
    }
    ASSERT_TRUE(flagged.front()) << "no flags before the first sample";
    ASSERT_TRUE(flagged[kSilentTo - 1]) << "no flags after the silence";
    ASSERT_FALSE(flagged.back());

    const std::string text = ReadFile(path_);
    const std::string lastLine = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 300 + 2) << "one line a tick and the header";
    EXPECT_EQ(lastLine.substr(0, 6), "6.000,") << "the tick's own time: " << lastLine;

    const std::unique_ptr<sources::FlightFeed> replay =
        sources::OpenReplay(path_, text, sources::Reading::FlightModel, &error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->Malformed(), 0);
    StartWithFeed(replay.get());
    // The last line ends the replay and stops the clock: its Start button differs.
    for (size_t tick = 0; tick + 1 < live.size(); ++tick) {
        Tick();
        ASSERT_EQ(demoApp.flightLost.Any(), flagged[tick]) << "tick " << tick;
        ASSERT_EQ(Digest(appfixture::MainPicture()), live[tick]) << "tick " << tick;
    }
}

}  // namespace
