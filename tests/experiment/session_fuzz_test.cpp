// Fuzz-style: random keys at random times against the state machine, and random option
// values on the command line. Nothing may crash (the sanitizer build watches), every log row
// keeps its columns, and every response is one the keys can type.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "app/CommandLine.h"
#include "experiment/Experiment.h"

namespace {

using namespace experiment;

// Feeds random input from generators with fixed seeds, so a failing run repeats exactly: keys and
// clock steps to the trial session, odd option values to the command line parser, damaged text to
// the reader of earlier logs. The stage only notes its closing, as the checks look at the log and
// not at the values shown. The clock is a plain number handed to Tick and OnKey, so nothing has to
// wait for real time.
struct NullStage : Stage {
    bool closed = false;
    void Show(double, double) override {}
    void Close() override { closed = true; }
};

int Columns(const std::string& line) {
    // One more field than commas: "a,b,c" gives 3. Commas inside quotes would count too, so the
    // session under test gets ids without any.
    int n = 1;
    for (char c : line) n += c == ',' ? 1 : 0;
    return n;
}

class RandomParticipant : public testing::TestWithParam<uint32_t> {};

TEST_P(RandomParticipant, KeepsTheLogWellFormed) {
    std::mt19937 random(GetParam());
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    NullStage stage;
    PlanOptions plan;
    plan.seed = GetParam();
    plan.trials = 40;
    Session session(MakePlan(plan), Timing{500, 100, 1500}, {"s", "p", 1, "v", 0, ""}, log, stage);
    long long now = 0;
    session.Start(now);
    const Key keys[] = {Key::Digit, Key::Backspace, Key::Enter, Key::Up, Key::Down, Key::Yes, Key::No, Key::Other};
    for (int step = 0; step < 20000 && !session.Ended(); ++step) {
        // A step is 0 to 39 ms, so several keys can share one time. With a tick on about one step
        // in three, keys often come later than the last tick.
        now += random() % 40;
        if (random() % 3 == 0) session.Tick(now);
        const Key key = keys[random() % std::size(keys)];
        session.OnKey(key, char('0' + random() % 12), now);  // ':' and ';' too: not digits
    }
    // Escape is not among the random keys. If the steps run out first, Escape and then Yes end the
    // session here; if it has ended already, the two keys must leave it so.
    session.OnKey(Key::Escape, 0, now);
    session.OnKey(Key::Yes, 'y', now);
    EXPECT_TRUE(session.Ended());
    std::istringstream in(log.Text());
    std::string line;
    int rows = -1;
    while (std::getline(in, line)) {
        ++rows;
        EXPECT_EQ(Columns(line), 29) << line;
        EXPECT_EQ(line.find(':'), std::string::npos) << line;
    }
    EXPECT_EQ(rows, session.TrialsLogged());
    EXPECT_GT(rows, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomParticipant, testing::Values(1u, 2u, 3u, 77u, 9001u),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

TEST(ExperimentOptionsFuzz, RandomValuesRunOrFailWithOneLine) {
    std::mt19937 random(11);
    const char* options[] = {"--participant", "--output",       "--seed",
                             "--trials",      "--exposure",     "--participant-number",
                             "--first-design", "--resume"};
    const std::string alphabet = "0123456789.-+eE_aZ/,\" \x01\xff";
    for (int i = 0; i < 3000; ++i) {
        std::string value;
        for (int n = int(random() % 24); n > 0; --n) value += alphabet[random() % alphabet.size()];
        std::vector<std::string> args{"orvale", "--experiment", options[random() % std::size(options)], value};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change until the parse is done.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const CommandLine line = ParseCommandLine(int(args.size()), argv.data());
        if (line.action == CommandLine::Action::Fail) {
            EXPECT_EQ(line.error.find('\n'), std::string::npos);
            continue;
        }
        ASSERT_EQ(line.action, CommandLine::Action::Run) << value;
        const ExperimentOptions& e = line.experiment;
        EXPECT_GE(e.exposureMs, kMinExposure);
        EXPECT_LE(e.exposureMs, kMaxExposure);
        EXPECT_GE(e.trials, 1);
        EXPECT_LE(e.trials, kMaxTrials);
        EXPECT_LE(e.participant.size(), 32u);
        EXPECT_EQ(e.participant.find('/'), std::string::npos);
        EXPECT_GE(e.participantNumber, 0);
        EXPECT_LE(e.participantNumber, 9999);
    }
}

// A log to resume comes from outside: torn, cut or altered bytes give a reason, never a crash
// or a row that is not whole.
TEST(ResumeFuzz, DamagedLogsAreRefusedWithAReasonOrReadWhole) {
    Log log;
    ASSERT_TRUE(log.Open("", nullptr));
    NullStage stage;
    PlanOptions plan;
    plan.trials = 40;
    Session session(MakePlan(plan), Timing{500, 100, 800}, {"s", "p", 1, "v", 3, "a,b"}, log, stage);
    session.Start(0);
    for (int i = 0; i < 4; ++i) session.OnKey(Key::Enter, 0, 0);
    for (long long now = 0; now < 20000; now += 20) {
        session.Tick(now);
        session.OnKey(Key::Enter, 0, now);
    }
    const std::string good = log.Text();
    std::mt19937 random(5);
    const std::string bytes = ",\"\n\r0a\x00\xff";
    for (int i = 0; i < 3000; ++i) {
        std::string text = good;
        // Stops at an empty text, since the modulo by its size would divide by zero.
        for (int n = 1 + int(random() % 4); n > 0 && !text.empty(); --n) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
                case 0: text[at] = bytes[random() % bytes.size()]; break;
                // The position lies inside the text, so erase cannot throw, and a count past the
                // end cuts to the end. A count of 0 changes nothing, so an undamaged log may reach
                // the reader.
                case 1: text.erase(at, random() % 40); break;
                default: text.resize(at); break;
            }
        }
        Resumed resumed;
        std::string error;
        if (!ReadLogToResume(text, &resumed, &error)) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(resumed.rows.back(), '\n');
        EXPECT_FALSE(resumed.trials.empty());
    }
    Resumed resumed;
    std::string error;
    // The log as written must be accepted, or a reader that refuses everything would pass the loop
    // above. The comma in "a,b" shows that a quoted field comes back whole.
    ASSERT_TRUE(ReadLogToResume(good, &resumed, &error)) << error;
    EXPECT_EQ(resumed.info.participantNumber, 3);
    EXPECT_EQ(resumed.info.designOrder, "a,b");
    EXPECT_EQ(int(resumed.trials.size()), session.TrialsLogged());
}

}  // namespace
