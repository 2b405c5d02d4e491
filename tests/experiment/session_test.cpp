// A scripted participant: keys at given times against the trial state machine, and the log
// rows they produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "experiment/Experiment.h"
#include "tests/experiment/log_rows.h"

namespace {

using namespace experiment;

// Keeps the values last shown, so that a test can read what the participant would see at that
// moment.
struct FakeStage : Stage {
    int shows = 0;
    bool closed = false;
    double airspeed = 0, altitude = 0;
    void Show(double a, double h) override {
        ++shows;
        airspeed = a;
        altitude = h;
    }
    void Close() override { closed = true; }
};


Trial Reading(double value, Quantity q = Quantity::Airspeed) {
    Trial t;
    t.number = 1;
    t.block = 1;
    t.task = Task::Reading;
    t.quantity = q;
    t.value = value;
    return t;
}

Trial Trend(double value, double rate) {
    // Starts from Reading, so it is an airspeed trial with the same number and block.
    Trial t = Reading(value);
    t.task = Task::Trend;
    t.rate = rate;
    return t;
}

struct Press {
    long long at;  // ms after the stimulus' onset
    Key key;
    char digit = 0;
};

// Only the columns named in expected are compared, so a case lists just those it is about.
struct Case {
    const char* name;
    Trial trial;
    std::vector<Press> presses;
    std::map<std::string, std::string> expected;
};

std::vector<Press> Typed(long long at, const std::string& text, long long step = 150) {
    std::vector<Press> presses;
    // The time advances before it is used, so the first key comes one step after `at`. Typed(1500,
    // "252") presses digits at 1650, 1800 and 1950 and Enter at 2100.
    for (char c : text) presses.push_back({at += step, Key::Digit, c});
    presses.push_back({at + step, Key::Enter});
    return presses;
}

// The gap and exposure of the default timing; ticks every 20 ms as the clock gives them.
constexpr long long kStart = 1000;
constexpr int kTick = 20;

class ScriptedParticipant : public testing::TestWithParam<Case> {};

TEST_P(ScriptedParticipant, ProducesTheExpectedRow) {
    const Case& c = GetParam();
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    FakeStage stage;
    Session session({c.trial}, Timing{}, {"s1", "P7", 42, "1.14.0"}, log, stage);
    session.Start(kStart);
    // Enter leaves the instructions, and the gap before the stimulus is counted from this moment.
    session.OnKey(Key::Enter, 0, kStart);
    long long now = kStart;
    long long onset = -1;
    size_t next = 0;
    // The limit of 20 virtual seconds turns a trial that is never logged into a failed check below
    // instead of an endless loop.
    while (session.TrialsLogged() == 0 && now < kStart + 20000) {
        now += kTick;
        session.Tick(now);
        // The onset is taken from the screen, at the first tick that opens a panel, since the key
        // times in a case are relative to it.
        if (onset < 0 && session.CurrentScreen().panel >= 0) onset = now;
        // Keys arrive between ticks, at their own times.
        while (onset >= 0 && next < c.presses.size() && onset + c.presses[next].at < now + kTick) {
            // Each key carries its own time, not the tick's. With the onset at 1700, a press at
            // 1650 is handed over after the tick at 3340 with the time 3350, and is logged as
            // 1650.
            session.OnKey(c.presses[next].key, c.presses[next].digit, onset + c.presses[next].at);
            ++next;
        }
    }
    const auto rows = LogRows(log.Text());
    ASSERT_EQ(rows.size(), 1u) << log.Text();
    // The gap of 700 ms is 35 whole ticks, so the onset falls exactly on a tick.
    EXPECT_EQ(onset, kStart + 700);
    for (const auto& [column, value] : c.expected) EXPECT_EQ(rows[0].at(column), value) << column;
    EXPECT_EQ(rows[0].at("participant"), "P7");
    EXPECT_EQ(rows[0].at("seed"), "42");
}

// The error is the response less the true value: 243 for 250 gives -7. The limits depend on the
// quantity: for airspeed 2 is right and 7 wrong but not gross, while for altitude 50 is still
// right and 100 is gross. A trial that times out leaves the response empty even if digits were
// typed, yet the first key's time is kept.
const std::vector<Case> kCases = {
    {"reading_right", Reading(250), Typed(1500, "252"),
     {{"response", "252"}, {"correct", "1"}, {"error", "2"}, {"abs_error", "2"}, {"gross_error", "0"},
      {"first_key_ms", "1650"}, {"answer_ms", "2100"}, {"timed_out", "0"}, {"true_value", "250"}}},
    {"reading_wrong", Reading(250), Typed(200, "243"),
     {{"response", "243"}, {"correct", "0"}, {"error", "-7"}, {"abs_error", "7"}, {"gross_error", "0"}}},
    {"reading_gross", Reading(25000, Quantity::Altitude), Typed(300, "25100"),
     {{"correct", "0"}, {"error", "100"}, {"gross_error", "1"}, {"quantity", "altitude"}}},
    {"altitude_within_half_a_tick", Reading(25000, Quantity::Altitude), Typed(300, "24950"),
     {{"correct", "1"}, {"error", "-50"}, {"gross_error", "0"}}},
    {"timeout", Reading(250), {},
     {{"response", ""}, {"correct", "0"}, {"error", ""}, {"first_key_ms", ""}, {"answer_ms", ""},
      {"timed_out", "1"}}},
    {"typed_but_never_entered_times_out", Reading(250), {{900, Key::Digit, '2'}},
     {{"response", ""}, {"first_key_ms", "900"}, {"timed_out", "1"}}},
    {"backspace_edits",
     Reading(250),
     {{1600, Key::Digit, '2'}, {1700, Key::Digit, '9'}, {1800, Key::Backspace}, {1900, Key::Digit, '5'},
      {2000, Key::Digit, '0'}, {2100, Key::Enter}},
     {{"response", "250"}, {"correct", "1"}, {"first_key_ms", "1600"}, {"answer_ms", "2100"}}},
    {"trend_up_rising", Trend(300, 2), {{1200, Key::Up}},
     {{"task", "trend"}, {"response", "rising"}, {"correct", "1"}, {"rate", "2"}, {"answer_ms", "1200"}}},
    {"trend_up_falling", Trend(300, -0.5), {{400, Key::Up}}, {{"response", "rising"}, {"correct", "0"}}},
};

// The case names become parts of test names, so they must differ and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptedParticipant, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Session, EscapeMidSessionKeepsTheFinishedTrialsAndEndsEarly) {
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    FakeStage stage;
    Trial second = Reading(400);
    second.number = 2;
    Session session({Reading(250), second}, Timing{}, {"s1", "P7", 42, "v"}, log, stage);
    session.Start(0);
    session.OnKey(Key::Enter, 0, 0);
    // The stimulus appears at the tick at 700, so the Enter at 1000 is logged as an answer after
    // 300 ms.
    for (long long now = 20; now <= 800; now += 20) session.Tick(now);
    session.OnKey(Key::Digit, '2', 900);
    session.OnKey(Key::Digit, '5', 950);
    session.OnKey(Key::Digit, '0', 960);
    session.OnKey(Key::Enter, 0, 1000);
    for (long long now = 820; now <= 2000; now += 20) session.Tick(now);
    // A digit without an Enter is no answer, so the second trial leaves no row when Escape comes.
    session.OnKey(Key::Digit, '4', 2010);
    session.OnKey(Key::Escape, 0, 2020);
    EXPECT_TRUE(session.Ended());
    EXPECT_TRUE(session.EndedEarly());
    const auto rows = LogRows(log.Text());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("response"), "250");
    EXPECT_EQ(rows[0].at("answer_ms"), "300");
    // The end screen says so, and where the log is.
    const auto& lines = session.CurrentScreen().lines;
    EXPECT_EQ(lines.front(), "Session ended early.");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "The log is kept in memory."), lines.end());
    EXPECT_EQ(session.CurrentScreen().panel, -1);
    // Escape must leave the stage open so that the end screen can be read. The next Enter closes
    // it and ends the run.
    EXPECT_FALSE(stage.closed);
    session.OnKey(Key::Enter, 0, 3000);
    EXPECT_TRUE(stage.closed);
    EXPECT_FALSE(session.Running());
}

TEST(Session, ExposureShowsTheOnePanelThenTheMaskAtTheTickItEnds) {
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    FakeStage stage;
    Trial t = Reading(30000, Quantity::Altitude);
    t.design = Design::Conventional;
    Session session({t}, Timing{1500, 700, 8000}, {"s", "p", 1, "v"}, log, stage);
    session.Start(0);
    EXPECT_EQ(session.CurrentScreen().panel, -1);
    session.OnKey(Key::Enter, 0, 0);
    // The last tick before the 700 ms gap is over: the panel must still be covered.
    session.Tick(680);
    EXPECT_EQ(session.CurrentScreen().panel, -1);
    session.Tick(700);
    // Panel 3 is the conventional altitude tape, chosen by the trial's design and quantity
    // together.
    EXPECT_EQ(session.CurrentScreen().panel, 3);
    EXPECT_FALSE(session.CurrentScreen().mask);
    EXPECT_TRUE(session.CurrentScreen().coverDigits);
    EXPECT_EQ(stage.altitude, 30000);
    // The exposure runs from 700 to 700 + 1500 = 2200. At 2180 the stimulus still shows, and the
    // tick at 2200 itself already brings the mask.
    session.Tick(2180);
    EXPECT_FALSE(session.CurrentScreen().mask);
    session.Tick(2200);
    EXPECT_TRUE(session.CurrentScreen().mask);
}

TEST(Session, TrendValuesMoveEachTickAtTheTrialsRate) {
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    FakeStage stage;
    Session session({Trend(300, 4)}, Timing{1000, 700, 8000}, {"s", "p", 1, "v"}, log, stage);
    session.Start(0);
    session.OnKey(Key::Enter, 0, 0);
    session.Tick(700);
    EXPECT_EQ(stage.airspeed, 300);
    session.Tick(1200);
    // The rate is per second and counts from the onset: 300 + 4 x 0.5 = 302. The ticks left out
    // between 700 and 1200 make no difference, so the value follows the time and not the number of
    // ticks.
    EXPECT_DOUBLE_EQ(stage.airspeed, 302);
    session.Tick(1700);
    EXPECT_DOUBLE_EQ(stage.airspeed, 304);
    session.Tick(1900);
    EXPECT_DOUBLE_EQ(stage.airspeed, 304);  // the mask: the value stops at the exposure's end
}

TEST(Log, NeverOverwritesAFileAndKeepsEveryRowWritten) {
    const std::string path = testing::TempDir() + "experiment_log_test.csv";
    // A file left by an earlier run would make the first Open fail, since it refuses a path that
    // exists.
    std::remove(path.c_str());
    {
        Log log;
        std::string error;
        ASSERT_TRUE(log.Open(path, &error)) << error;
        // The comma in the participant's name must put the field in quotes, or the row would gain
        // a column.
        log.Write({"s", "P,1", 1, "v"}, Reading(250), 1500, Score(Reading(250), "250"));
        // Flushed: the file holds the row before the log is closed.
        std::FILE* f = std::fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char buffer[2048] = {};
        // One byte less than the buffer is read, so header and row together must stay under 2048
        // bytes for the comparison to hold.
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        EXPECT_EQ(std::string(buffer, n), log.Text());
        EXPECT_NE(log.Text().find("\"P,1\""), std::string::npos);
    }
    // The first log has gone out of scope by now, so it is the existing file that causes the
    // refusal and not a log still in use.
    Log again;
    std::string error;
    EXPECT_FALSE(again.Open(path, &error));
    EXPECT_NE(error.find(path), std::string::npos);
    std::remove(path.c_str());
}

}  // namespace
