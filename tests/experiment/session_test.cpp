// A scripted participant: keys at given times against the trial state machine, and the log
// rows they produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <fstream>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>

#include "experiment/Experiment.h"
#include "tests/experiment/log_rows.h"

namespace {

using namespace experiment;

// Plays a participant against the session on a clock that is just a number passed to Tick and
// OnKey, so seconds of trial time cost nothing and onsets can be checked to the tick. Each session
// test opens a log, builds the session on it and on a stage, goes through the instructions, then
// mixes ticks and keys. Results are read from three places: the current screen, the values the
// stage was last given, and the log's rows. The log tests at the end work on real files, and one
// of them lowers a limit of the whole process for a while.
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


// The base of the other two builders, which change only the task and its own figure. Number and
// block are 1, so a plan of several trials has to set the numbers itself.
Trial Reading(double value, Quantity q = Quantity::Airspeed) {
    Trial t;
    t.number = 1;
    t.block = 1;
    t.task = Task::Reading;
    t.quantity = q;
    t.value = value;
    return t;
}

// The rate is in units per second: 4 takes an airspeed of 300 to 302 in half a second. A negative
// rate falls.
Trial Trend(double value, double rate) {
    Trial t = Reading(value);
    t.task = Task::Trend;
    t.rate = rate;
    return t;
}

Trial Check(double value, double threshold) {
    Trial t = Reading(value);
    t.task = Task::Check;
    t.threshold = threshold;
    return t;
}

// Through the three pages of instructions to the first trial's gap.
void Begin(Session& session, long long now) {
    session.Start(now);
    // All three Enters carry the same time as Start, so the first gap begins exactly at now and
    // the first stimulus is due one gap later.
    for (int page = 0; page < 3; ++page) session.OnKey(Key::Enter, 0, now);
}

struct Press {
    long long at;  // ms after the stimulus' onset
    Key key;
    char digit = 0;
};

// A row to be checked holds only the columns that matter to its case; the others are not compared.
// The name becomes part of the test's name.
struct Case {
    const char* name;
    Trial trial;
    std::vector<Press> presses;
    std::map<std::string, std::string> expected;
};

std::vector<Press> Typed(long long at, const std::string& text, long long step = 150) {
    std::vector<Press> presses;
    // The step is added before each key, so the first one comes one step after the given time.
    // Typed(1500, "252") presses at 1650, 1800 and 1950 ms, then Enter at 2100, which is where
    // first_key_ms 1650 and answer_ms 2100 come from.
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
    Session session({c.trial}, Timing{}, {"s1", "P7", 42, "1.14.0", 3, "compressed,conventional,conventional,compressed"},
                    log, stage);
    Begin(session, kStart);
    long long now = kStart;
    long long onset = -1;
    size_t next = 0;
    // The first row ends the run. The limit of 20 s is there so that a session that never logs
    // fails the row count below and does not hang.
    while (session.TrialsLogged() == 0 && now < kStart + 20000) {
        now += kTick;
        session.Tick(now);
        // The press times count from the tick that first shows a panel, so no key can be sent
        // before it.
        if (onset < 0 && session.CurrentScreen().panel >= 0) onset = now;
        // Keys arrive between ticks, at their own times.
        while (onset >= 0 && next < c.presses.size() && onset + c.presses[next].at < now + kTick) {
            // Sent after the last tick before it, with its own time and not the tick's. With the
            // onset at 1700, a press at 1650 falls at 3350 and goes in after the tick of 3340, so
            // the session sees times in rising order.
            session.OnKey(c.presses[next].key, c.presses[next].digit, onset + c.presses[next].at);
            ++next;
        }
    }
    const auto rows = LogRows(log.Text());
    // An assert, as the checks below read rows[0] and must not run without it.
    ASSERT_EQ(rows.size(), 1u) << log.Text();
    // The start plus the default gap of 700 ms. That is a multiple of the 20 ms tick, so the onset
    // falls on a tick without rounding.
    EXPECT_EQ(onset, kStart + 700);
    for (const auto& [column, value] : c.expected) EXPECT_EQ(rows[0].at(column), value) << column;
    EXPECT_EQ(rows[0].at("participant"), "P7");
    EXPECT_EQ(rows[0].at("seed"), "42");
    EXPECT_EQ(rows[0].at("participant_number"), "3");
    EXPECT_EQ(rows[0].at("design_order"), "compressed,conventional,conventional,compressed");
}

// The error is the answer minus the true value: 243 for 250 logs -7. One label away (240 for 250)
// is "label", three labels away (280) is "other". An answer before the exposure ends cuts shown_ms
// short: Typed(200, "243") enters at 800, so 800 and not 1500 is logged. Digits without Enter stay
// in typed, but the response is empty and the trial times out. Only a key the task takes sets
// first_key_ms, so Backspace on an empty entry does not count.
const std::vector<Case> kCases = {
    {"reading_right", Reading(250), Typed(1500, "252"),
     {{"response", "252"}, {"typed", "252"}, {"correct", "1"}, {"error", "2"}, {"abs_error", "2"},
      {"gross_error", "0"}, {"error_class", "correct"}, {"first_key_ms", "1650"}, {"answer_ms", "2100"},
      {"shown_ms", "1500"}, {"timed_out", "0"}, {"true_value", "250"}}},
    {"reading_wrong", Reading(250), Typed(200, "243"),
     {{"response", "243"}, {"correct", "0"}, {"error", "-7"}, {"abs_error", "7"}, {"gross_error", "0"},
      {"error_class", "small"}, {"shown_ms", "800"}}},
    {"reading_gross", Reading(25000, Quantity::Altitude), Typed(300, "25100"),
     {{"correct", "0"}, {"error", "100"}, {"gross_error", "1"}, {"quantity", "altitude"}, {"error_class", "label"}}},
    {"reading_label_interval", Reading(250), Typed(300, "240"), {{"error_class", "label"}}},
    {"reading_digit", Reading(25000, Quantity::Altitude), Typed(300, "24000"), {{"error_class", "digit"}}},
    {"reading_hundred_knots", Reading(250), Typed(300, "150"), {{"error_class", "digit"}}},
    {"reading_far_off", Reading(250), Typed(300, "187"), {{"error_class", "other"}}},
    {"reading_three_labels_off", Reading(250), Typed(300, "280"), {{"error_class", "other"}}},
    {"altitude_within_half_a_tick", Reading(25000, Quantity::Altitude), Typed(300, "24950"),
     {{"correct", "1"}, {"error", "-50"}, {"gross_error", "0"}}},
    {"timeout", Reading(250), {},
     {{"response", ""}, {"correct", "0"}, {"error", ""}, {"error_class", ""}, {"first_key_ms", ""},
      {"answer_ms", ""}, {"shown_ms", "1500"}, {"timed_out", "1"}}},
    {"typed_but_never_entered_times_out", Reading(250), {{900, Key::Digit, '2'}, {950, Key::Digit, '4'}},
     {{"response", ""}, {"typed", "24"}, {"first_key_ms", "900"}, {"timed_out", "1"}}},
    {"keys_the_task_does_not_take_do_not_start_the_clock", Reading(250),
     {{400, Key::Up}, {500, Key::Yes}, {600, Key::Backspace}, {700, Key::Digit, '2'}, {800, Key::Digit, '5'},
      {900, Key::Digit, '0'}, {1000, Key::Enter}},
     {{"first_key_ms", "700"}, {"answer_ms", "1000"}}},
    {"trend_digit_first", Trend(300, 2), {{300, Key::Digit, '5'}, {600, Key::Down}},
     {{"first_key_ms", "600"}, {"response", "falling"}, {"typed", ""}}},
    {"check_logs_its_threshold", Check(8060, 8000), {{500, Key::Yes}},
     {{"task", "check"}, {"threshold", "8000"}, {"true_value", "8060"}, {"correct", "1"}}},
    {"backspace_edits",
     Reading(250),
     {{1600, Key::Digit, '2'}, {1700, Key::Digit, '9'}, {1800, Key::Backspace}, {1900, Key::Digit, '5'},
      {2000, Key::Digit, '0'}, {2100, Key::Enter}},
     {{"response", "250"}, {"correct", "1"}, {"first_key_ms", "1600"}, {"answer_ms", "2100"}}},
    {"trend_up_rising", Trend(300, 2), {{1200, Key::Up}},
     {{"task", "trend"}, {"response", "rising"}, {"correct", "1"}, {"rate", "2"}, {"answer_ms", "1200"}}},
    {"trend_up_falling", Trend(300, -0.5), {{400, Key::Up}}, {{"response", "rising"}, {"correct", "0"}}},
};

// The test framework accepts only letters, digits and underscores in these names, and no two may
// be the same.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptedParticipant, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Session, EscapeMidSessionKeepsTheFinishedTrialsAndEndsEarly) {
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    FakeStage stage;
    Trial second = Reading(400);
    second.number = 2;
    Session session({Reading(250), second}, Timing{}, {"s1", "P7", 42, "v", 0, ""}, log, stage);
    Begin(session, 0);
    // The stimulus comes on at 700, so the Enter sent at 1000 makes the answer_ms of 300 checked
    // below.
    for (long long now = 20; now <= 800; now += 20) session.Tick(now);
    session.OnKey(Key::Digit, '2', 900);
    session.OnKey(Key::Digit, '5', 950);
    session.OnKey(Key::Digit, '0', 960);
    session.OnKey(Key::Enter, 0, 1000);
    for (long long now = 820; now <= 2000; now += 20) session.Tick(now);
    // Leaves the second trial with a digit but no Enter when the session ends; it must not produce
    // a row.
    session.OnKey(Key::Digit, '4', 2010);
    session.OnKey(Key::Escape, 0, 2020);
    EXPECT_FALSE(session.Ended()) << "one Escape ended the session";
    // Escape alone only asks. The session ends on the Yes, and counts as ended early because a
    // trial of the plan is still open.
    session.OnKey(Key::Yes, 'y', 2030);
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
    // Ended and closed are two states: the end screen stays up until one more Enter, which closes
    // the stage and stops the session running.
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
    // Exposure 1500 and gap 700: the panel is due at 700 and the mask at 700 + 1500 = 2200. The
    // ticks at 680 and 2180 are the last ones before each change and must show nothing of it yet.
    Session session({t}, Timing{1500, 700, 8000}, {"s", "p", 1, "v", 0, ""}, log, stage);
    Begin(session, 0);
    EXPECT_EQ(session.CurrentScreen().panel, -1);
    session.Tick(680);
    EXPECT_EQ(session.CurrentScreen().panel, -1);
    session.Tick(700);
    // The conventional altitude tape; a reading of airspeed with the design left alone shows on
    // panel 0.
    EXPECT_EQ(session.CurrentScreen().panel, 3);
    EXPECT_FALSE(session.CurrentScreen().mask);
    EXPECT_TRUE(session.CurrentScreen().coverDigits);
    EXPECT_EQ(stage.altitude, 30000);
    session.Tick(2180);
    EXPECT_FALSE(session.CurrentScreen().mask);
    session.Tick(2200);
    EXPECT_TRUE(session.CurrentScreen().mask);
}

TEST(Session, TrendValuesMoveEachTickAtTheTrialsRate) {
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    FakeStage stage;
    Session session({Trend(300, 4)}, Timing{1000, 700, 8000}, {"s", "p", 1, "v", 0, ""}, log, stage);
    Begin(session, 0);
    session.Tick(700);
    EXPECT_EQ(stage.airspeed, 300);
    // The rolling digits would show the direction.
    EXPECT_TRUE(session.CurrentScreen().coverDigits);
    EXPECT_TRUE(session.CurrentScreen().coverTrend);
    session.Tick(1200);
    // Half a second after the onset at 4 per second: 300 + 4 * 0.5. The value follows from the
    // time since the onset, not from the number of ticks, as there is just one tick between.
    EXPECT_DOUBLE_EQ(stage.airspeed, 302);
    session.Tick(1700);
    EXPECT_DOUBLE_EQ(stage.airspeed, 304);
    session.Tick(1900);
    // 200 ms past the end of the exposure; a value still moving would be at 304.8.
    EXPECT_DOUBLE_EQ(stage.airspeed, 304);  // the mask: the value stops at the exposure's end
}

// Runs ticks until a stimulus shows, for at most 20 s.
void RunToOnset(Session& session, long long& now) {
    // Moves the caller's clock, so that keys sent afterwards with now fall right on the onset. It
    // does nothing if a panel is already showing, and it gives up without a word after 20 s, so
    // the caller has to check what it needs.
    for (const long long end = now + 20000; session.CurrentScreen().panel < 0 && now < end;) session.Tick(now += 20);
}

// Runs ticks until the session has logged `rows` rows or `untilMs` passes.
void RunUntil(Session& session, long long& now, int rows, long long untilMs) {
    while (session.TrialsLogged() < rows && now < untilMs) session.Tick(now += 20);
}

TEST(Session, EscapeAsksAndAnyOtherKeyStartsTheTrialAgain) {
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    FakeStage stage;
    Session session({Reading(250)}, Timing{}, {"s", "p", 1, "v", 0, ""}, log, stage);
    Begin(session, 0);
    long long now = 0;
    RunToOnset(session, now);
    session.OnKey(Key::Escape, 0, now);
    EXPECT_EQ(session.CurrentScreen().lines.front(), "End the session now?");
    EXPECT_EQ(session.CurrentScreen().panel, -1) << "the stimulus stays on while it asks";
    session.OnKey(Key::No, 'n', now);
    EXPECT_FALSE(session.Ended());
    EXPECT_EQ(session.TrialsLogged(), 0);
    // The trial's gap and exposure again, in full.
    EXPECT_EQ(session.CurrentScreen().panel, -1);
    // The time of the No key. The next onset must lie a whole gap of 700 ms after it; a session
    // that took up the old trial where it stopped would show the panel sooner.
    const long long again = now;
    RunToOnset(session, now);
    ASSERT_FALSE(session.Ended());
    EXPECT_EQ(now - again, 700);
}

TEST(Session, PracticeSaysHowItWentAndWaitsForEnter) {
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    FakeStage stage;
    Trial practice = Reading(250);
    // The practice flag is what brings the feedback page; without it the session would go on to
    // the next gap by itself.
    practice.practice = true;
    practice.block = 0;
    Trial trial = Reading(400);
    trial.number = 2;
    Session session({practice, trial}, Timing{}, {"s", "p", 1, "v", 0, ""}, log, stage);
    Begin(session, 0);
    long long now = 0;
    RunToOnset(session, now);
    for (char c : std::string("243")) session.OnKey(Key::Digit, c, now);
    session.OnKey(Key::Enter, 0, now);
    const auto& lines = session.CurrentScreen().lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Not quite."), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "The answer was 250 kt."), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "You answered 243 kt."), lines.end());
    // 4 s of ticks, far more than the 700 ms gap, so a trial that started by itself would be
    // showing by now.
    for (int i = 0; i < 200; ++i) session.Tick(now += 20);
    EXPECT_EQ(session.CurrentScreen().panel, -1) << "the next trial came without Enter";
    session.OnKey(Key::Enter, 0, now);
    RunToOnset(session, now);
    EXPECT_EQ(session.CurrentScreen().panel, 0);
}

// The end screen: figures only when the researcher asks for them, every line short enough
// for the centre column, and the host's own way of closing.
TEST(Session, EndScreenShowsFiguresOnlyWhenAskedAndFitsItsLines) {
    for (const bool scores : {false, true}) {
        Log log;
        ASSERT_TRUE(log.Open("", nullptr));
        FakeStage stage;
        Session session({Reading(250)}, Timing{}, {"s", "p", 1, "v", 0, ""}, log, stage);
        SessionText text;
        text.scores = scores;
        text.closeHint = "You may close this page.";
        session.SetText(text);
        Begin(session, 0);
        long long now = 0;
        // The only trial runs out of time and the session ends with it, so the end screen must
        // cope with a result that has no answer.
        RunUntil(session, now, 1, 20000);
        ASSERT_TRUE(session.Ended());
        const auto& lines = session.CurrentScreen().lines;
        // This heading stands for the whole block of figures: it must be there with scores on and
        // absent with scores off.
        const bool figures = std::find(lines.begin(), lines.end(), "Top (compressed):") != lines.end();
        EXPECT_EQ(figures, scores);
        EXPECT_EQ(lines.back(), "You may close this page.");
        for (const std::string& line : lines) EXPECT_LE(line.size(), 36u) << line;
    }
}

TEST(Log, NeverOverwritesAFileAndKeepsEveryRowWritten) {
    const std::string path = testing::TempDir() + "experiment_log_test.csv";
    // A file left by an earlier run would make the first Open fail, as an existing path is
    // refused.
    std::remove(path.c_str());
    {
        Log log;
        std::string error;
        ASSERT_TRUE(log.Open(path, &error)) << error;
        // The comma in the participant's id forces quotes around the field, which is checked
        // below.
        log.Write({"s", "P,1", 1, "v", 0, ""}, Reading(250), 1500, Score(Reading(250), "250"));
        // Flushed: the file holds the row before the log is closed.
        std::FILE* f = std::fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char buffer[2048] = {};
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        EXPECT_EQ(std::string(buffer, n), log.Text());
        EXPECT_NE(log.Text().find("\"P,1\""), std::string::npos);
    }
    // The first log is gone by now, so the refusal comes from the file itself and not from another
    // log holding it open.
    Log again;
    std::string error;
    EXPECT_FALSE(again.Open(path, &error));
    EXPECT_NE(error.find(path), std::string::npos);
    std::remove(path.c_str());
}

// A failed open gives the system's reason, not a guess.
TEST(Log, FailedOpenSaysTheRealReason) {
    const std::string dir = testing::TempDir() + "experiment_open_test";
    ::mkdir(dir.c_str(), 0755);
    const std::string existing = dir + "/existing.csv";
    std::fclose(std::fopen(existing.c_str(), "w"));
    // A folder as the path gives EEXIST as well: a create that insists on a new file fails on
    // whatever already has the name, before its kind matters.
    const struct { std::string path; int reason; } cases[] = {
        {existing, EEXIST}, {dir + "/no/such/folder.csv", ENOENT}, {dir, EEXIST}};
    for (const auto& c : cases) {
        Log log;
        std::string error;
        EXPECT_FALSE(log.Open(c.path, &error));
        EXPECT_NE(error.find(std::strerror(c.reason)), std::string::npos) << error;
        EXPECT_EQ(error.find("may exist"), std::string::npos) << error;
    }
    std::remove(existing.c_str());
}

std::string FileText(const std::string& path) {
    // Binary, so that the bytes can be compared with the log's text as they are. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file-size limit refuses the log's rows part of the way: the file keeps whole rows, the
// screen says so, every row stays in memory, and once writing works again all of them land
// in the rescue file the screen names.
TEST(Log, RefusedWriteKeepsEveryRowSaysSoAndRescuesThem) {
    const std::string path = testing::TempDir() + "experiment_refused_test.csv";
    std::remove(path.c_str());
    std::remove((path + ".rescued-1.csv").c_str());
    std::remove((path + ".rescued-3.csv").c_str());
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    Log log;
    std::string error;
    ASSERT_TRUE(log.Open(path, &error)) << error;
    FakeStage stage;
    std::vector<Trial> plan;
    // Eight trials for the seven rows used below, so the session is still running when the screen
    // is checked for the warning and for the rescue file.
    for (int i = 1; i <= 8; ++i) {
        Trial t = Reading(100 + i);
        t.number = i;
        plan.push_back(t);
    }
    Session session(plan, Timing{}, {"s", "p", 1, "v", 0, ""}, log, stage);
    Begin(session, 0);
    rlimit limited = before;
    // Only the soft limit goes down; with the hard one untouched the process may raise it again.
    // Because the signal is ignored, a write past the limit fails with EFBIG and does not kill the
    // process.
    limited.rlim_cur = 700;
    testing::internal::CaptureStderr();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    long long now = 0;
    RunUntil(session, now, 6, 100000);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Taken after the old limit is back and before the first check that could leave the test, so
    // neither the limit nor the capture outlives a failure here.
    const std::string report = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(log.Failed());
    EXPECT_NE(report.find(std::strerror(EFBIG)), std::string::npos) << report;
    const auto& lines = session.CurrentScreen().lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "THE LOG COULD NOT BE WRITTEN:"), lines.end());
    EXPECT_TRUE(session.CurrentScreen().failed);
    // No torn row in the file, and every row in memory.
    const std::string partial = FileText(path);
    EXPECT_EQ(partial.back(), '\n');
    // The file must be an exact beginning of the text in memory: rows may be missing at its end,
    // but none altered or out of order.
    EXPECT_EQ(log.Text().compare(0, partial.size(), partial), 0);
    EXPECT_EQ(LogRows(log.Text()).size(), 6u);
    // The next row finds the disk writable again: all rows go to the rescue file.
    RunUntil(session, now, 7, 200000);
    // Lifting the limit writes nothing by itself. It is the seventh row that finds writing
    // possible and brings the rescue file, which then holds the whole text, including the rows the
    // first file had taken.
    ASSERT_FALSE(log.RescuePath().empty());
    EXPECT_EQ(FileText(log.RescuePath()), log.Text());
    EXPECT_EQ(LogRows(log.Text()).size(), 7u);
    EXPECT_NE(std::find(session.CurrentScreen().lines.begin(), session.CurrentScreen().lines.end(),
                        "Every row is kept in"),
              session.CurrentScreen().lines.end());
    std::remove(log.RescuePath().c_str());
    std::remove(path.c_str());
}

}  // namespace
