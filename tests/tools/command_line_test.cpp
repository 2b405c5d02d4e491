// The picture tools' command lines, as a table of what is typed and what it gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "tools/support/command_line.h"

namespace {

// Feeds typed command lines to tooling::ParseRunCommand and compares the returned problem text and
// the filled RunSetup with what a table row expects. Three parameterised suites cover the run
// options, the source of the shown values and the moment of a replay; two plain tests cover --help
// and options that a tool adds itself. The suites build argv from a row behind a program name,
// pass a fresh setup and compare afterwards. Refused rows state expected fields as well, because
// the parser leaves in the setup whatever it stored before it stopped.
struct CommandCase {
    const char* name;
    std::vector<const char*> arguments;
    std::string problem;  // empty: accepted
    tooling::Preset preset;
    int scroll[tooling::kScrollBarCount];
    long ticks;
    long scale;
};

// Short name that keeps the rows narrow. It is both the default of a scroll bar and what a "-" in
// the list gives: "0,-,200,5" is read as {0, L, 200, 5}.
constexpr int L = tooling::kLeaveAlone;
using tooling::Preset;

// In a refused row the options before the bad one keep their effect and the bad one leaves its
// default: ticks 0, scale 1, scroll bars L. A scroll list is taken whole or not at all, so
// "0,0,0,201" leaves even its three good positions unset. A prefix works while one option matches
// it: --scr is the scroll list, but --sc could also be --scale.
const CommandCase kCases[] = {
    {"stress_with_everything", {"--preset", "stress", "--scroll", "0,-,200,5", "--ticks", "7", "--scale", "2", "--out", "p.png"}, "", Preset::Stress, {0, L, 200, 5}, 7, 2},
    {"start_up_state", {"--out", "p.png", "--preset", "none"}, "", Preset::None, {L, L, L, L}, 0, 1},
    {"no_preset", {"--out", "p.png"}, "no preset given", Preset::Unset, {L, L, L, L}, 0, 1},
    {"no_output", {"--preset", "reset"}, "no output file given", Preset::Reset, {L, L, L, L}, 0, 1},
    {"unknown_preset", {"--preset", "calm", "--out", "p.png"}, "unknown preset 'calm'", Preset::Unset, {L, L, L, L}, 0, 1},
    {"scroll_three_bars", {"--preset", "none", "--scroll", "1,2,3", "--out", "p.png"}, "bad scroll positions '1,2,3'", Preset::None, {L, L, L, L}, 0, 1},
    {"scroll_beyond_range", {"--preset", "none", "--scroll", "0,0,0,201", "--out", "p.png"}, "bad scroll positions '0,0,0,201'", Preset::None, {L, L, L, L}, 0, 1},
    {"negative_ticks", {"--preset", "none", "--ticks", "-1", "--out", "p.png"}, "bad tick count '-1'", Preset::None, {L, L, L, L}, 0, 1},
    {"scale_too_large", {"--preset", "none", "--scale", "5", "--out", "p.png"}, "bad scale '5'", Preset::None, {L, L, L, L}, 0, 1},
    {"value_missing", {"--preset"}, "missing value after --preset", Preset::Unset, {L, L, L, L}, 0, 1},
    {"unknown_option", {"--colour", "red"}, "unknown option --colour", Preset::Unset, {L, L, L, L}, 0, 1},
    {"joined_values", {"--preset=reset", "--ticks=12", "--out=p.png"}, "", Preset::Reset, {L, L, L, L}, 12, 1},
    {"prefixes", {"--pre", "stress", "--sc", "0,0,0,0", "--o", "p.png"}, "ambiguous option --sc", Preset::Stress, {L, L, L, L}, 0, 1},
    {"unambiguous_prefixes", {"--pre", "stress", "--scr", "0,-,-,0", "--scal=2", "--o", "p.png"}, "", Preset::Stress, {0, L, L, 0}, 0, 2},
    {"unknown_short", {"-x"}, "unknown option -x", Preset::Unset, {L, L, L, L}, 0, 1},
    {"stray_argument", {"--preset", "none", "p.png"}, "unexpected argument p.png", Preset::None, {L, L, L, L}, 0, 1},
};

class RunCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(RunCommand, ReadsTheSetupOrSaysWhatIsWrong) {
    const CommandCase& c = GetParam();
    // The parser wants char**, hence the casts. Nothing is copied, so the parser must not write
    // through these pointers: they lead to string literals.
    std::vector<char*> argv{const_cast<char*>("tool")};
    for (const char* argument : c.arguments)
        argv.push_back(const_cast<char*>(argument));
    tooling::RunSetup setup;
    std::string out;
    // Starts as true so that the check below proves the parser clears it, even when it refuses the
    // command line.
    bool help = true;
    // The callback stands for a tool without options of its own. It declines whatever it is
    // offered, so --colour and -x must end as unknown options.
    const std::string problem = tooling::ParseRunCommand(int(argv.size()), argv.data(), &setup, &out, &help,
                                                         [](const char*, const char*, std::string*) { return false; });
    EXPECT_EQ(problem, c.problem);
    EXPECT_FALSE(help);
    EXPECT_EQ(setup.preset, c.preset);
    for (int i = 0; i < tooling::kScrollBarCount; ++i)
        EXPECT_EQ(setup.scroll[i], c.scroll[i]) << "bar " << i;
    EXPECT_EQ(setup.ticks, c.ticks);
    EXPECT_EQ(setup.scale, c.scale);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunCommand, testing::ValuesIn(kCases),
                         CaseByName());

// What a source shows: exact values, or a recording replayed.
struct SourceCase {
    const char* name;
    std::vector<const char*> arguments;
    std::string problem;  // empty: accepted
    // Turns true as soon as --values is seen, so rows with unreadable numbers expect true as well.
    bool fixedValues;
    // The acceleration may be left out and is then 0. A refused list leaves all four at 0, even if
    // some of its numbers were good.
    float values[4];      // airspeed, altitude, vertical speed, acceleration
    std::string replay;
};

// The order of two excluding options shows in what is left behind. With --values first, its
// numbers and the replay name are both stored before the refusal; with --replay first, the numbers
// stay 0 although fixedValues is already set. Fractions such as 99.5 and -2.25 are exact in
// binary, so the test can compare with plain equality.
const SourceCase kSourceCases[] = {
    {"three_values", {"--values", "120,5000,-500"}, "", true, {120, 5000, -500, 0}, ""},
    {"four_values", {"--values", "99.5,18000,+700,-2.25"}, "", true, {99.5f, 18000, 700, -2.25f}, ""},
    {"two_values", {"--values", "120,5000"}, "bad values '120,5000' (AIRSPEED,ALTITUDE,VSPEED[,ACCELERATION])", true, {0, 0, 0, 0}, ""},
    {"five_values", {"--values", "1,2,3,4,5"}, "bad values '1,2,3,4,5' (AIRSPEED,ALTITUDE,VSPEED[,ACCELERATION])", true, {0, 0, 0, 0}, ""},
    {"not_a_number", {"--values", "120,high,0"}, "bad values '120,high,0' (AIRSPEED,ALTITUDE,VSPEED[,ACCELERATION])", true, {0, 0, 0, 0}, ""},
    {"infinite", {"--values", "inf,0,0"}, "bad values 'inf,0,0' (AIRSPEED,ALTITUDE,VSPEED[,ACCELERATION])", true, {0, 0, 0, 0}, ""},
    {"trailing_comma", {"--values", "1,2,3,"}, "bad values '1,2,3,' (AIRSPEED,ALTITUDE,VSPEED[,ACCELERATION])", true, {0, 0, 0, 0}, ""},
    {"replay", {"--replay", "flight.csv"}, "", false, {0, 0, 0, 0}, "flight.csv"},
    {"values_then_replay", {"--values", "1,2,3", "--replay", "f.csv"}, "--values and --replay exclude each other", true, {1, 2, 3, 0}, "f.csv"},
    {"replay_then_values", {"--replay", "f.csv", "--values", "1,2,3"}, "--values and --replay exclude each other", true, {0, 0, 0, 0}, "f.csv"},
};

class SourceCommand : public testing::TestWithParam<SourceCase> {};

TEST_P(SourceCommand, ReadsTheSourceOrSaysWhatIsWrong) {
    const SourceCase& c = GetParam();
    // A valid preset in front and an output file at the end meet the parser's other demands, so a
    // problem can come only from the row's own arguments.
    std::vector<char*> argv{const_cast<char*>("tool"), const_cast<char*>("--preset"), const_cast<char*>("none")};
    for (const char* argument : c.arguments)
        argv.push_back(const_cast<char*>(argument));
    argv.push_back(const_cast<char*>("--out"));
    argv.push_back(const_cast<char*>("p.png"));
    tooling::RunSetup setup;
    std::string out;
    bool help = true;
    const std::string problem = tooling::ParseRunCommand(int(argv.size()), argv.data(), &setup, &out, &help,
                                                         [](const char*, const char*, std::string*) { return false; });
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(setup.fixedValues, c.fixedValues);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(setup.values[i], c.values[i]) << "value " << i;
    EXPECT_EQ(setup.replay, c.replay);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceCommand, testing::ValuesIn(kSourceCases), CaseByName());

// A replay needs no preset, and may start at a moment of its recording.
struct MomentCase {
    const char* name;
    std::vector<const char*> arguments;
    std::string problem;  // empty: accepted
    // -1 means that no moment was given, which is why 0 can be a real moment, the recording's
    // first line.
    double at;
};

// Whether --at has its --replay is judged after all arguments are read: --at=0 in front of
// --replay is accepted, and the row without a replay still keeps its 3. An unreadable or
// out-of-range time is refused at once and leaves -1. 1e300 is a finite number, so its row shows
// that there is an upper limit besides the check for nan.
const MomentCase kMomentCases[] = {
    {"replay_alone", {"--replay", "f.csv"}, "", -1},
    {"replay_at_a_moment", {"--replay", "f.csv", "--at", "12.5"}, "", 12.5},
    {"at_before_replay", {"--at=0", "--replay", "f.csv", "--preset", "none"}, "", 0},
    {"at_without_replay", {"--preset", "none", "--at", "3"}, "--at needs --replay", 3},
    {"at_negative", {"--replay", "f.csv", "--at", "-1"}, "bad time '-1' (seconds after the recording's first line)", -1},
    {"at_not_a_number", {"--replay", "f.csv", "--at", "nan"}, "bad time 'nan' (seconds after the recording's first line)", -1},
    {"at_with_unit", {"--replay", "f.csv", "--at", "12s"}, "bad time '12s' (seconds after the recording's first line)", -1},
    {"at_beyond_any_recording", {"--replay", "f.csv", "--at", "1e300"}, "bad time '1e300' (seconds after the recording's first line)", -1},
    {"neither_preset_nor_replay", {"--ticks", "3"}, "no preset given", -1},
};

class MomentCommand : public testing::TestWithParam<MomentCase> {};

TEST_P(MomentCommand, ReadsTheMomentOrSaysWhatIsWrong) {
    const MomentCase& c = GetParam();
    std::vector<char*> argv{const_cast<char*>("tool")};
    for (const char* argument : c.arguments)
        argv.push_back(const_cast<char*>(argument));
    // The output file is supplied here but no preset, so the rows themselves show that a replay
    // replaces the preset and that --ticks alone does not.
    argv.push_back(const_cast<char*>("--out"));
    argv.push_back(const_cast<char*>("p.png"));
    tooling::RunSetup setup;
    std::string out;
    bool help = true;
    EXPECT_EQ(tooling::ParseRunCommand(int(argv.size()), argv.data(), &setup, &out, &help,
                                       [](const char*, const char*, std::string*) { return false; }),
              c.problem);
    EXPECT_EQ(setup.at, c.at);
}

INSTANTIATE_TEST_SUITE_P(Cases, MomentCommand, testing::ValuesIn(kMomentCases), CaseByName());

TEST(RunCommandHelp, StopsReadingAndNeedsNothingElse) {
    // --help stands before an unknown option, and both the preset and the output file are missing.
    // An empty problem therefore proves that reading ends at --help and that the closing checks
    // are skipped.
    char* argv[] = {const_cast<char*>("tool"), const_cast<char*>("--ticks"), const_cast<char*>("3"),
                    const_cast<char*>("--help"), const_cast<char*>("--bogus")};
    tooling::RunSetup setup;
    std::string out;
    // False at first, the reverse of the suites above, so that the parser has to set it.
    bool help = false;
    EXPECT_EQ(tooling::ParseRunCommand(5, argv, &setup, &out, &help, [](const char*, const char*, std::string*) { return false; }), "");
    EXPECT_TRUE(help);
}

TEST(RunCommandToolOptions, TheToolSeesWhatTheRunOptionsDoNotTake) {
    char* argv[] = {const_cast<char*>("tool"), const_cast<char*>("--preset"), const_cast<char*>("none"),
                    const_cast<char*>("--frames"), const_cast<char*>("9"), const_cast<char*>("--out"), const_cast<char*>("a.webp")};
    tooling::RunSetup setup;
    std::string out;
    bool help = false;
    std::vector<std::string> offered;
    // The option's name is announced without dashes, as "frames", but reaches the callback with
    // them. Returning true tells the parser that the option was taken.
    const std::string problem = tooling::ParseRunCommand(7, argv, &setup, &out, &help, [&offered](const char* option, const char* value, std::string*) {
        offered.push_back(std::string(option) + "=" + value);
        return true;
    }, {"frames"});
    EXPECT_EQ(problem, "");
    // One entry in the list shows that --preset and --out were handled by the parser itself and
    // never offered to the tool.
    EXPECT_EQ(offered, std::vector<std::string>{"--frames=9"});
    EXPECT_EQ(out, "a.webp");
}

}  // namespace
