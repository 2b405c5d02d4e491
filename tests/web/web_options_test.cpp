// The page's query as the browser build's entry point reads it: what it takes, and a one-line
// reason for everything else, whatever the bytes.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/main/web_options.h"

namespace {

// Checks how ParseWebOptions turns the page's key and value strings into WebOptions, and how
// ParseLiveSource reads the source that a server names. Parse puts a program name in front of the
// pairs and makes the call; the table suite, the replay, experiment and live tests and the first
// random test all go through it. The rule they share is all or nothing: a refusal gives a reason
// and leaves the options at their defaults, even if earlier pairs were good. Two seeded random
// tests hold both parsers to that rule, with reasons that stay short and printable.
struct Case {
    const char* name;
    std::vector<std::string> pairs;  // key, value, key, value... as the page passes them
    bool accepted;
    WebPreset preset;
    long ticks;
    const char* problem;  // for a refusal
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the row as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The argument list borrows the characters of pairs, which outlive the call. A zero byte inside a
// string would cut it short here, because the parser sees plain C strings.
bool Parse(const std::vector<std::string>& pairs, WebOptions* options, std::string* problem) {
    std::vector<const char*> argv{"orvale"};
    for (const std::string& a : pairs) argv.push_back(a.c_str());
    return ParseWebOptions(int(argv.size()), argv.data(), options, problem);
}

class WebQuery : public testing::TestWithParam<Case> {};

TEST_P(WebQuery, ReadsOrRefuses) {
    const Case& c = GetParam();
    WebOptions options;
    options.ticks = 99;  // a refusal leaves the defaults, not what came before
    // Leftover text, so that an accepted row proves the parser empties the reason.
    std::string problem = "stale";
    EXPECT_EQ(Parse(c.pairs, &options, &problem), c.accepted);
    EXPECT_EQ(options.preset, c.preset);
    EXPECT_EQ(options.ticks, c.ticks);
    // An accepted query is not enough: the row without pairs is accepted and still expects false.
    EXPECT_EQ(options.comparable, c.accepted && !c.pairs.empty());
    EXPECT_EQ(problem, c.problem);
}

// Also the preset that a refusal leaves behind, so the preset alone cannot tell an accepted "none"
// from a refused query.
constexpr WebPreset kNone = WebPreset::None;

// Tick counts are judged by length as well as by value: 0000007 has seven digits and gives 7,
// while 00000001 has eight and is refused although it means 1. In good_then_unknown the valid
// reset is dropped again because of the later pair. Quoted input is made printable byte by byte, a
// newline as \x0A and the backslash itself as \x5C, so an escape in the message cannot be mistaken
// for typed text; long input is cut and ends in three dots.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebQuery,
    testing::Values(
        Case{"empty", {}, true, kNone, 0, ""},
        Case{"reset_50", {"--preset", "reset", "--ticks", "50"}, true, WebPreset::Reset, 50, ""},
        Case{"ticks_then_stress", {"--ticks", "1000000", "--preset", "stress"}, true, WebPreset::Stress, 1000000, ""},
        Case{"none_0", {"--preset", "none", "--ticks", "0"}, true, kNone, 0, ""},
        Case{"ticks_leading_zeros", {"--ticks", "0000007"}, true, kNone, 7, ""},
        Case{"preset_garbage", {"--preset", "garbage"}, false, kNone, 0, "preset 'garbage' is not none, reset or stress"},
        Case{"preset_case", {"--preset", "Reset"}, false, kNone, 0, "preset 'Reset' is not none, reset or stress"},
        Case{"preset_empty", {"--preset", ""}, false, kNone, 0, "preset '' is not none, reset or stress"},
        Case{"ticks_negative", {"--ticks", "-1"}, false, kNone, 0, "ticks '-1' is not a whole number from 0 to 1000000"},
        Case{"ticks_exponent", {"--ticks", "1e12"}, false, kNone, 0, "ticks '1e12' is not a whole number from 0 to 1000000"},
        Case{"ticks_over", {"--ticks", "1000001"}, false, kNone, 0, "ticks '1000001' is not a whole number from 0 to 1000000"},
        Case{"ticks_long", {"--ticks", "00000001"}, false, kNone, 0, "ticks '00000001' is not a whole number from 0 to 1000000"},
        Case{"ticks_plus", {"--ticks", "+5"}, false, kNone, 0, "ticks '+5' is not a whole number from 0 to 1000000"},
        Case{"ticks_space", {"--ticks", " 5"}, false, kNone, 0, "ticks ' 5' is not a whole number from 0 to 1000000"},
        Case{"ticks_fraction", {"--ticks", "5.0"}, false, kNone, 0, "ticks '5.0' is not a whole number from 0 to 1000000"},
        Case{"ticks_empty", {"--ticks", ""}, false, kNone, 0, "ticks '' is not a whole number from 0 to 1000000"},
        Case{"unknown_key", {"--colour", "red"}, false, kNone, 0, "'colour' is not something the page takes"},
        Case{"good_then_unknown", {"--preset", "reset", "--x", "1"}, false, kNone, 0, "'x' is not something the page takes"},
        Case{"preset_twice", {"--preset", "reset", "--preset", "reset"}, false, kNone, 0, "preset is given twice"},
        Case{"ticks_twice", {"--ticks", "1", "--ticks", "2"}, false, kNone, 0, "ticks is given twice"},
        Case{"no_value", {"--preset"}, false, kNone, 0, "'preset' has no value"},
        Case{"escaped", {"--preset", "\x1b[31m\n\\\xff"}, false, kNone, 0,
             "preset '\\x1B[31m\\x0A\\x5C\\xFF' is not none, reset or stress"},
        Case{"cut", {"--preset", std::string(5000, 'x')}, false, kNone, 0,
             "preset 'xxxxxxxxxxxxxxxxxxxxxxxx...' is not none, reset or stress"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Random queries of random bytes: every refusal is one short printable line, every acceptance
// a preset and a tick count in range. Run under the sanitizers too.
TEST(WebQueryFuzz, AnyBytesGetADefinedAnswer) {
    // The seed is fixed and the numbers are reduced with %, not with a library distribution, so a
    // failing round comes back in the next run.
    std::mt19937 random(23);
    // Real keys and values mixed with near misses. Purely random bytes would hardly ever form a
    // known key, and the checks for accepted queries would go unused.
    const std::vector<std::string> pieces{"--preset", "--ticks", "reset", "stress", "none", "0", "1000000",
                                          "999", "--", "", "-", "1e3", "--replay", "--at", "descent", "12.5",
                                          "a.csv", "../x"};
    for (int round = 0; round < 20000; ++round) {
        // Zero to five strings: an odd count ends in a key without a value, and zero is the empty
        // query.
        std::vector<std::string> pairs(random() % 6);
        for (std::string& a : pairs) {
            if (random() % 2) {
                a = pieces[random() % pieces.size()];
            } else {
                a.resize(random() % 40);
                // Gives 1 to 255. Zero is left out because it would end the C string early.
                for (char& ch : a) ch = char(1 + random() % 255);
            }
        }
        // New in every round, since the checks after a refusal compare with the defaults.
        WebOptions options;
        std::string problem;
        if (Parse(pairs, &options, &problem)) {
            ASSERT_TRUE(problem.empty());
            ASSERT_GE(options.ticks, 0);
            ASSERT_LE(options.ticks, kMaxWebTicks);
            // These bounds hold without a replay too, where the moment stays 0.
            ASSERT_GE(options.at, 0);
            ASSERT_LE(options.at, 1e7);
            // An empty name passes as well, because nothing in it lies outside the set. The set
            // has no slash, so together with the next check the name cannot lead to another
            // folder.
            ASSERT_EQ(options.replay.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-."), std::string::npos)
                << options.replay;
            ASSERT_EQ(options.replay.find(".."), std::string::npos) << options.replay;
        } else {
            ASSERT_FALSE(problem.empty());
            ASSERT_LT(problem.size(), 160u);
            // Works whether char is signed or not: a byte above 0x7F is either negative and fails
            // the first comparison, or large and fails the second.
            for (char ch : problem) ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << problem;
            // An earlier valid pair in the same query must leave no trace, so the preset, the
            // ticks and the replay name are all back at their defaults.
            ASSERT_EQ(options.preset, WebPreset::None);
            ASSERT_EQ(options.ticks, 0);
            ASSERT_TRUE(options.replay.empty());
        }
    }
}

// ?replay=NAME&at=SECONDS: one of the site's samples by name, so a link can replay a moment.
TEST(WebQueryReplay, TakesASampleByNameAndAMoment) {
    struct ReplayCase {
        const char* name;
        std::vector<std::string> pairs;
        const char* replay;  // the file asked for
        // 0 when no moment is given and after every refusal.
        double at;
        const char* problem;
    };
    // A bare name gets the ending .csv and a name that already has it stays as it is, but the
    // ending alone is no name. Moment and name may come in either order. The refused rows with a
    // good name, such as "a" with the moment -5, still expect an empty replay. An experiment key
    // with an empty value counts as given and clashes with the replay.
    const ReplayCase cases[] = {
        {"name", {"--replay", "takeoff-climb"}, "takeoff-climb.csv", 0, ""},
        {"file_name", {"--replay", "descent.csv"}, "descent.csv", 0, ""},
        {"with_a_moment", {"--at", "64.5", "--replay", "descent"}, "descent.csv", 64.5, ""},
        {"a_path", {"--replay", "../index.html"}, "", 0, "replay '../index.html' is not the name of a sample"},
        {"a_folder", {"--replay", "samples/descent"}, "", 0, "replay 'samples/descent' is not the name of a sample"},
        {"capitals", {"--replay", "Descent"}, "", 0, "replay 'Descent' is not the name of a sample"},
        {"only_the_ending", {"--replay", ".csv"}, "", 0, "replay '.csv' is not the name of a sample"},
        {"empty", {"--replay", ""}, "", 0, "replay '' is not the name of a sample"},
        {"too_long", {"--replay", std::string(41, 'a')}, "", 0, "replay 'aaaaaaaaaaaaaaaaaaaaaaaa...' is not the name of a sample"},
        {"twice", {"--replay", "a", "--replay", "b"}, "", 0, "replay is given twice"},
        {"moment_alone", {"--at", "5"}, "", 0, "at needs replay"},
        {"moment_negative", {"--replay", "a", "--at", "-5"}, "", 0, "at '-5' is not a number of seconds from 0"},
        {"moment_exponent", {"--replay", "a", "--at", "1e3"}, "", 0, "at '1e3' is not a number of seconds from 0"},
        {"moment_words", {"--replay", "a", "--at", "nan"}, "", 0, "at 'nan' is not a number of seconds from 0"},
        {"moment_too_late", {"--replay", "a", "--at", "99999999"}, "", 0, "at '99999999' is not a number of seconds from 0"},
        {"moment_twice", {"--replay", "a", "--at", "1", "--at", "2"}, "", 0, "at is given twice"},
        {"with_a_picture", {"--replay", "a", "--preset", "reset"}, "", 0, "replay does not go with preset, ticks or experiment"},
        {"with_the_experiment", {"--replay", "a", "--experiment", ""}, "", 0, "replay does not go with preset, ticks or experiment"},
    };
    for (const ReplayCase& c : cases) {
        WebOptions options;
        std::string problem;
        // The reason doubles as the expected verdict: an empty text means that the query must be
        // accepted.
        EXPECT_EQ(Parse(c.pairs, &options, &problem), *c.problem == '\0') << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
        EXPECT_EQ(options.replay, c.replay) << c.name;
        EXPECT_EQ(options.at, c.at) << c.name;
        // False for accepted replays too, unlike the accepted presets and tick counts of the table
        // above.
        EXPECT_FALSE(options.comparable) << c.name;
    }
}

// ?experiment and its keys go on to the program's own option parser, which judges their values.
TEST(WebQueryExperiment, PassesItsKeysToTheProgram) {
    struct ExperimentCase {
        const char* name;
        std::vector<std::string> pairs;
        std::vector<std::string> arguments;  // for an accepted query
        const char* problem;
    };
    // Whatever its place in the query, --experiment comes first in the result: seed 7, experiment,
    // trials 16 turns into --experiment --seed 7 --trials 16. The page passes a value with each
    // key, so a plain switch such as scores arrives with an empty one, which is dropped on the
    // way. Refused rows expect an empty list.
    const ExperimentCase cases[] = {
        {"alone", {"--experiment", ""}, {"--experiment"}, ""},
        {"with_keys", {"--seed", "7", "--experiment", "", "--trials", "16"}, {"--experiment", "--seed", "7", "--trials", "16"}, ""},
        {"values_for_the_program", {"--experiment", "", "--exposure", "9"}, {"--experiment", "--exposure", "9"}, ""},
        {"order_keys", {"--experiment", "", "--participant-number", "4", "--first-design", "conventional", "--scores", ""},
         {"--experiment", "--participant-number", "4", "--first-design", "conventional", "--scores"}, ""},
        {"key_without_experiment", {"--seed", "7"}, {}, "'seed' needs experiment"},
        {"with_a_picture", {"--experiment", "", "--preset", "reset"}, {}, "experiment does not go with preset or ticks"},
    };
    for (const ExperimentCase& c : cases) {
        WebOptions options;
        std::string problem;
        EXPECT_EQ(Parse(c.pairs, &options, &problem), *c.problem == '\0') << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
        EXPECT_EQ(options.experimentArguments, c.arguments) << c.name;
        EXPECT_FALSE(options.comparable) << c.name;
    }
}

// ?live alone follows the server's source; it takes no value and goes with nothing else.
TEST(WebQueryLive, FollowsTheServerAlone) {
    struct LiveCase {
        const char* name;
        std::vector<std::string> pairs;
        const char* problem;  // "" when accepted
    };
    // The page sends live with an empty value, and anything else in its place is refused. The
    // clash with other keys does not depend on order: live comes first in one row and last in
    // another.
    const LiveCase cases[] = {
        {"alone", {"--live", ""}, ""},
        {"with_a_value", {"--live", "1"}, "live takes no value"},
        {"with_a_picture", {"--live", "", "--preset", "reset"}, "live goes with nothing else"},
        {"with_the_experiment", {"--experiment", "", "--live", ""}, "live goes with nothing else"},
    };
    for (const LiveCase& c : cases) {
        WebOptions options;
        std::string problem;
        const bool accepted = *c.problem == '\0';
        EXPECT_EQ(Parse(c.pairs, &options, &problem), accepted) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
        // A refused query must not leave live switched on, even when the key itself was well
        // formed.
        EXPECT_EQ(options.live, accepted) << c.name;
    }
}

// The server's word on its source: the two protocols, none, and anything else refused in one
// printable line.
TEST(LiveSourceFromServer, TakesTheTwoProtocolsOrNone) {
    struct SourceCase {
        const char* name;
        const char* protocol;
        const char* address;
        // Whether there is a source to follow, which is not the same as acceptance: "none" is a
        // valid answer that leaves this false.
        bool any;
        const char* problem;  // "" when accepted
    };
    // One character over the limit. It has to outlive the table, which keeps just a pointer to its
    // characters.
    const std::string longAddress(kMaxLiveAddress + 1, '1');
    // Protocol names are matched with their case, so FlightGear is refused. An address is required
    // only with a real protocol: "none" is accepted with an empty one. A null protocol gets a
    // reason of its own instead of being read.
    const SourceCase cases[] = {
        {"flightgear", "flightgear", "0.0.0.0:5500", true, ""},
        {"xplane", "xplane", "[::1]:49003", true, ""},
        {"none", "none", "", false, ""},
        {"unknown", "fsx", "1.2.3.4:5", false, "the server's source 'fsx' is not flightgear or xplane"},
        {"case", "FlightGear", "1.2.3.4:5", false, "the server's source 'FlightGear' is not flightgear or xplane"},
        {"empty_address", "flightgear", "", false, "the server's address '' is not an address"},
        {"control_bytes", "xplane", "1.2\n3", false, "the server's address '1.2\\x0A3' is not an address"},
        {"long_address", "xplane", longAddress.c_str(), false,
         "the server's address '111111111111111111111111...' is not an address"},
        {"null", nullptr, "x", false, "the server named no source"},
    };
    for (const SourceCase& c : cases) {
        LiveSource source;
        // Set beforehand, so that the rows expecting false prove that the parser clears it.
        source.any = true;
        std::string problem = "stale";
        EXPECT_EQ(ParseLiveSource(c.protocol, c.address, true, &source, &problem), *c.problem == '\0') << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
        EXPECT_EQ(source.any, c.any) << c.name;
        // Without a source the address has no defined content to compare.
        if (c.any) {
            EXPECT_EQ(source.address, c.address) << c.name;
        }
    }
    // Declared outside the loop on purpose of the checks: a round starts with the answer of the
    // one before, so a reason or a source that is not reset would show up.
    LiveSource source;
    std::string problem;
    // Any bytes the server might send: a defined answer, every refusal one short printable line.
    std::mt19937 random(29);
    for (int round = 0; round < 20000; ++round) {
        // Two rounds in three use a real protocol name, so the address gets tested: round 1 takes
        // xplane, rounds 2 and 4 flightgear. Rounds 0, 3, 6 and so on start empty and get up to
        // eleven random bytes below.
        std::string protocol = round % 3 ? std::string(round % 2 ? "xplane" : "flightgear") : "";
        // Up to 99 spaces that merely set the length; the next line overwrites them with bytes
        // from 1 to 255.
        std::string address(random() % 100, ' ');
        for (char& ch : address) ch = char(1 + random() % 255);
        if (round % 3 == 0)
            for (char& ch : protocol.append(random() % 12, ' ')) ch = char(1 + random() % 255);
        if (ParseLiveSource(protocol.c_str(), address.c_str(), false, &source, &problem)) {
            ASSERT_TRUE(problem.empty());
            ASSERT_LE(source.address.size(), kMaxLiveAddress);
        } else {
            ASSERT_FALSE(problem.empty());
            ASSERT_LT(problem.size(), 160u);
            for (char ch : problem) ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << problem;
            // Matters after an accepted round, which may have left this true.
            ASSERT_FALSE(source.any);
        }
    }
    // The random rounds passed false as the third argument, so instruments can be true here only
    // through this call. It also shows that a good answer is still read correctly after many
    // refusals into the same objects.
    ASSERT_TRUE(ParseLiveSource("xplane", "[::1]:49003", true, &source, &problem));
    EXPECT_EQ(source.protocol, sources::Protocol::XPlane);
    EXPECT_TRUE(source.instruments);
}

}  // namespace
