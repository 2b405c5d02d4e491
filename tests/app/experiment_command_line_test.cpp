// The experiment's options: their values, their ranges, and what they exclude.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "support/command_lines.h"

namespace {

// Feeds argument lists to the parser and checks either the experiment settings that come out or
// the start of the error message. One table drives this: a row with an error text must fail, and a
// row without one must run and match every expected value. The choice of the first design is
// checked separately, on options filled in by hand, so it does not depend on parsing.
CommandLine Parse(std::vector<std::string> args) { return ParseArguments(std::move(args)); }

// Rows fill the fields by position, and a row may stop early to keep the defaults below. To expect
// participant number 7, a row must first spell out "anonymous", -1, 80 and 1500, so a new field
// belongs at the end.
struct Case {
    const char* name;
    std::vector<std::string> args;
    // Just the start of the message is needed, so a row can leave out the offending value.
    const char* error;  // empty when the line runs
    std::string participant = "anonymous";
    // Wider than the 32-bit seed so that -1 can mean absent while 4294967295 remains an ordinary
    // value.
    long long seed = -1;  // -1: not given
    int trials = 80;
    // Milliseconds, although the option is given in seconds: 0.5 becomes 500 and 3 becomes 3000.
    int exposureMs = 1500;
    int participantNumber = 0;
    ExperimentOptions::First first = ExperimentOptions::First::ByNumber;
};

using First = ExperimentOptions::First;

// Several rows sit on either side of a limit: seed 4294967295 runs and 4294967296 fails, exposure
// 0.5 and 3 run while 0.4 and 3.01 fail. When a limit changes, both its rows need to change.
const Case kCases[] = {
    {"defaults", {"--experiment"}, ""},
    {"every_option",
     {"--experiment", "--participant", "P-01_a", "--output", "x.csv", "--seed", "4294967295", "--trials", "32",
      "--exposure", "0.5"},
     "", "P-01_a", 4294967295LL, 32, 500},
    {"exposure_longest", {"--experiment", "--exposure=3"}, "", "anonymous", -1, 80, 3000},
    {"participant_number", {"--experiment", "--participant-number", "7"}, "", "anonymous", -1, 80, 1500, 7},
    {"first_design_conventional", {"--experiment", "--first-design", "conventional"}, "", "anonymous", -1, 80, 1500, 0,
     First::Conventional},
    {"first_design_compressed", {"--experiment", "--first-design=compressed"}, "", "anonymous", -1, 80, 1500, 0,
     First::Compressed},
    {"first_design_other", {"--experiment", "--first-design", "top"}, "orvale: invalid design 'top'"},
    {"participant_number_zero", {"--experiment", "--participant-number", "0"}, "orvale: invalid participant number '0'"},
    {"participant_number_text", {"--experiment", "--participant-number", "3a"}, "orvale: invalid participant number"},
    {"participant_number_without_experiment", {"--participant-number", "3"},
     "orvale: --participant-number needs --experiment"},
    {"resume_empty", {"--experiment", "--resume="}, "orvale: option '--resume' needs a file name"},
    {"seed_zero", {"--experiment", "--seed", "0"}, "", "anonymous", 0},
    {"participant_with_slash", {"--experiment", "--participant", "../x"}, "orvale: invalid participant '../x'"},
    {"participant_too_long", {"--experiment", "--participant", std::string(33, 'a')}, "orvale: invalid participant"},
    {"participant_empty", {"--experiment", "--participant="}, "orvale: invalid participant ''"},
    {"seed_too_big", {"--experiment", "--seed", "4294967296"}, "orvale: invalid seed '4294967296'"},
    {"seed_huge", {"--experiment", "--seed", "99999999999999999999999"}, "orvale: invalid seed"},
    {"seed_negative", {"--experiment", "--seed", "-1"}, "orvale: invalid seed '-1'"},
    {"trials_zero", {"--experiment", "--trials", "0"}, "orvale: invalid number of trials '0'"},
    {"trials_too_many", {"--experiment", "--trials", "961"}, "orvale: invalid number of trials '961'"},
    {"exposure_short", {"--experiment", "--exposure", "0.4"}, "orvale: invalid exposure '0.4'"},
    {"exposure_long", {"--experiment", "--exposure", "3.01"}, "orvale: invalid exposure '3.01'"},
    {"exposure_text", {"--experiment", "--exposure", "nan"}, "orvale: invalid exposure 'nan'"},
    {"exposure_trailing", {"--experiment", "--exposure", "1.5s"}, "orvale: invalid exposure '1.5s'"},
    {"seed_without_experiment", {"--seed", "3"}, "orvale: --seed needs --experiment"},
    {"output_empty", {"--experiment", "--output="}, "orvale: option '--output' needs a file name"},
    {"with_a_source", {"--experiment", "--replay", "f"}, "orvale: --experiment excludes the flight sources"},
    {"with_record", {"--experiment", "--record", "f"}, "orvale: --experiment excludes the flight sources"},
};

class ExperimentOptionsParse : public testing::TestWithParam<Case> {};

TEST_P(ExperimentOptionsParse, GivesTheValuesOrOneLine) {
    const Case& c = GetParam();
    const CommandLine line = Parse(c.args);
    // Tests the first character, which is the terminating zero when the row expects success.
    if (*c.error) {
        ASSERT_EQ(line.action, CommandLine::Action::Fail);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The row with 33 letters passes on "orvale: invalid participant" whatever
        // follows it.
        EXPECT_EQ(line.error.rfind(c.error, 0), 0u) << line.error;
        // The remaining fields are not compared, since a failed line promises no values.
        return;
    }
    // The parser's message is printed if a line that should run is refused.
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_TRUE(line.experiment.enabled);
    EXPECT_EQ(line.experiment.participant, c.participant);
    // Seed 0 counts as given, so "--seed 0" and no seed at all must be told apart by the flag and
    // not by the value.
    EXPECT_EQ(line.experiment.seedGiven, c.seed >= 0);
    // Without a seed on the line the field's content is left open and not compared.
    if (c.seed >= 0) {
        EXPECT_EQ(line.experiment.seed, uint32_t(c.seed));
    }
    EXPECT_EQ(line.experiment.trials, c.trials);
    EXPECT_EQ(line.experiment.exposureMs, c.exposureMs);
    EXPECT_EQ(line.experiment.participantNumber, c.participantNumber);
    EXPECT_EQ(line.experiment.first, c.first);
}

// Over participants the first design alternates, and an explicit one wins.
TEST(ExperimentDesignOrder, ParticipantNumbersAlternateTheFirstDesign) {
    using experiment::Design;
    // From 1 upwards odd numbers start with Compressed and even ones with Conventional. Number 0,
    // the default, gives Compressed, so it does not follow the even rule. The last two rows set a
    // design that contradicts the number's own: 2 would give Conventional but Compressed is asked
    // for, and 1 the reverse.
    const struct { int number; First first; Design expected; } cases[] = {
        {0, First::ByNumber, Design::Compressed},       {1, First::ByNumber, Design::Compressed},
        {2, First::ByNumber, Design::Conventional},     {3, First::ByNumber, Design::Compressed},
        {4, First::ByNumber, Design::Conventional},     {2, First::Compressed, Design::Compressed},
        {1, First::Conventional, Design::Conventional},
    };
    for (const auto& c : cases) {
        ExperimentOptions options;
        options.participantNumber = c.number;
        options.first = c.first;
        EXPECT_EQ(FirstDesign(options), c.expected) << c.number;
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExperimentOptionsParse, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
