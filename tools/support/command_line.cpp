/*
 * Turns a picture tool's argv into a RunSetup and an output path, and prints the tools' error
 * lines. ParseRunCommand joins the shared options, --out and the tool's own into one name list;
 * ParseOptionPairs walks argv with getopt_long and hands each option to a handler, which tries
 * --out, then ParseRunOption, then the tool. Problems travel back as text, an empty string meaning
 * success, and the first one ends the parse. getopt keeps its position in globals, so two parses
 * must not overlap.
 */
#include "tools/support/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>

#include "app/CommandLine.h"

namespace tooling {

namespace {

constexpr int kScrollMax = 200;

// All four positions or none: a wrong list leaves `positions` as it was.
bool ParseScroll(const char* text, int (&result)[kScrollBarCount]) {
    int positions[kScrollBarCount];
    const std::string list(text);
    size_t start = 0;
    for (int i = 0; i < kScrollBarCount; ++i) {
        const size_t comma = list.find(',', start);
        const bool last = i == kScrollBarCount - 1;
        // A comma must follow each of the first three items and must not follow the fourth, which
        // checks the count: "10,-,200" fails at its third item and "1,2,3,4,5" at its fourth.
        if (last != (comma == std::string::npos))
            return false;
        const std::string item = list.substr(start, last ? std::string::npos : comma - start);
        long value = 0;
        if (item == "-")
            positions[i] = kLeaveAlone;
        else if (ParseInt(item.c_str(), 0, kScrollMax, &value))
            positions[i] = int(value);
        else
            return false;
        start = comma + 1;
    }
    std::copy(std::begin(positions), std::end(positions), std::begin(result));
    return true;
}

// AIRSPEED,ALTITUDE,VSPEED[,ACCELERATION]: finite numbers; acceleration 0 when left out.
bool ParseValues(const char* text, float (&result)[4]) {
    float values[4] = {0, 0, 0, 0};
    const char* at = text;
    int count = 0;
    for (;;) {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        // end == at means an empty or non-numeric item, as after the last comma of "250,5000,".
        // The count is tested before the store, so a fifth number never lands past values[3]. A
        // number too large for a float becomes infinite and is refused.
        if (end == at || !std::isfinite(value) || count == 4)
            return false;
        values[count++] = value;
        if (*end == '\0')
            break;
        if (*end != ',')
            return false;
        at = end + 1;
    }
    if (count < 3)
        return false;
    std::copy(std::begin(values), std::end(values), std::begin(result));
    return true;
}

}  // namespace

const char* const kRunOptionsUsage =
    "  --preset   none keeps the start-up state; reset or stress presses that button\n"
    "             (which starts the clock)\n"
    "  --scroll   thumb positions 0..200 of the acceleration, airspeed, vertical speed\n"
    "             and altitude bars; '-' leaves a bar where it is\n"
    "  --ticks    clock ticks of 20 ms to run before the (first) picture (default 0)\n"
    "  --scale    device pixels per pixel, 1..4 (default 1)\n"
    "  --values   AIRSPEED,ALTITUDE,VSPEED[,ACCELERATION]: the window as a live source\n"
    "             sending those values shows it (clock running, no flags)\n"
    "  --replay   a recording, played as the program's --replay plays it\n";

namespace {

// How many of the names "--prefix[=value]" could abbreviate.
int Matches(const std::vector<std::string>& names, const std::string& seen) {
    // Among the run options, "--s=3" gives the prefix "s", which begins both "scroll" and "scale":
    // the count is 2, so the option is called ambiguous, not unknown.
    const std::string prefix = seen.substr(2, seen.find('=') == std::string::npos ? std::string::npos : seen.find('=') - 2);
    int n = 0;
    for (const std::string& name : names) n += seen.rfind("--", 0) == 0 && name.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace

// Each name needs its branch in ParseRunOption; without one the option falls through to the tool's
// own handler.
const std::vector<std::string> kRunOptionNames = {"preset", "scroll", "ticks", "scale", "values", "replay"};

// The whole text must be a number: "12x" fails on *end and "" on end == text. A number too large
// for long comes back as LONG_MAX or LONG_MIN, which the callers' narrow ranges exclude. *value is
// written only on success.
bool ParseInt(const char* text, long low, long high, long* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

bool ParseRunOption(const char* option, const char* value, RunSetup* setup, std::string* problem) {
    if (std::strcmp(option, "--preset") == 0) {
        if (std::strcmp(value, "none") == 0)
            setup->preset = Preset::None;
        else if (std::strcmp(value, "reset") == 0)
            setup->preset = Preset::Reset;
        else if (std::strcmp(value, "stress") == 0)
            setup->preset = Preset::Stress;
        else
            *problem = std::string("unknown preset '") + value + "'";
    } else if (std::strcmp(option, "--scroll") == 0) {
        if (!ParseScroll(value, setup->scroll))
            *problem = std::string("bad scroll positions '") + value + "'";
    } else if (std::strcmp(option, "--ticks") == 0) {
        if (!ParseInt(value, 0, kMaxTicks, &setup->ticks))
            *problem = std::string("bad tick count '") + value + "'";
    } else if (std::strcmp(option, "--values") == 0) {
        // Both branches test for the other option, so the clash is found whichever comes first.
        if (!setup->replay.empty())
            *problem = "--values and --replay exclude each other";
        else if (!ParseValues(value, setup->values))
            *problem = std::string("bad values '") + value + "' (AIRSPEED,ALTITUDE,VSPEED[,ACCELERATION])";
        setup->fixedValues = true;
    } else if (std::strcmp(option, "--replay") == 0) {
        if (setup->fixedValues)
            *problem = "--values and --replay exclude each other";
        setup->replay = value;
    } else if (std::strcmp(option, "--scale") == 0) {
        if (!ParseInt(value, 1, gdi::kMaxDeviceScale, &setup->scale))
            *problem = std::string("bad scale '") + value + "'";
    } else {
        return false;
    }
    return true;
}

std::string ParseOptionPairs(int argc, char** argv, const std::vector<std::string>& names, bool* help,
                             const OptionHandler& handle) {
    constexpr int kHelp = 'h';
    constexpr int kFirstOption = 256;  // each its own code, so that getopt tells a prefix of two apart
    // The table holds pointers into the strings of names, which must stay unchanged during the
    // scan.
    std::vector<option> table;
    for (size_t i = 0; i < names.size(); ++i)
        table.push_back({names[i].c_str(), required_argument, nullptr, kFirstOption + int(i)});
    table.push_back({"help", no_argument, nullptr, kHelp});
    table.push_back({nullptr, 0, nullptr, 0});
    *help = false;
    opterr = 0;  // the messages are ours
    optind = 0;  // a full restart of getopt's scan, so it can parse more than once
    for (;;) {
        // The leading '+' stops the scan at the first argument that is not an option; the ':'
        // makes a missing value come back as ':' instead of '?'.
        const int c = getopt_long(argc, argv, "+:h", table.data(), nullptr);
        if (c == -1) break;
        const std::string seen = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        if (c == kHelp) {
            *help = true;
            // Arguments after --help are not looked at; options before it have already gone to the
            // handler.
            return {};
        }
        if (c == ':') return "missing value after " + seen;
        // optopt holds the character of an unknown short option. For an unknown or ambiguous long
        // one it is 0, and the whole argument is quoted instead.
        if (c == '?' && optopt != 0) return "unknown option -" + std::string(1, char(optopt));
        if (c == '?') return (Matches(names, seen) > 1 ? "ambiguous option " : "unknown option ") + seen;
        std::string problem;
        // The code leads back to the full name: in a run command "--pre reset" yields 256, index
        // 0, and the handler sees "--preset" with "reset".
        if (!handle(("--" + names[size_t(c - kFirstOption)]).c_str(), optarg, &problem))
            return "unknown option " + seen;
        if (!problem.empty())
            return problem;
    }
    if (optind < argc) return "unexpected argument " + std::string(argv[optind]);
    return {};
}

std::string ParseRunCommand(int argc, char** argv, RunSetup* setup, std::string* out, bool* help,
                            const OptionHandler& more, const std::vector<std::string>& moreNames) {
    std::vector<std::string> names = kRunOptionNames;
    names.push_back("out");
    names.insert(names.end(), moreNames.begin(), moreNames.end());
    const std::string problem =
        ParseOptionPairs(argc, argv, names, help, [&](const char* option, const char* value, std::string* wrong) {
            if (std::strcmp(option, "--out") == 0) {
                *out = value;
                return true;
            }
            // ParseRunOption returns true even for a bad value, so `more` is offered only options
            // that are not shared ones.
            return ParseRunOption(option, value, setup, wrong) || more(option, value, wrong);
        });
    // This comes before the required options are checked, so --help alone succeeds.
    if (!problem.empty() || *help)
        return problem;
    // "--preset none" is a choice and passes; only a left-out --preset is still Unset.
    if (setup->preset == Preset::Unset)
        return "no preset given";
    if (out->empty())
        return "no output file given";
    return {};
}

int CommandLineError(const char* program, const std::string& problem) {
    const std::string name = program;
    // The newline is added by the format, outside Printable, so it is not escaped with the text.
    std::fprintf(stderr, "%s\n", Printable(name + ": " + problem + "; try '" + name + " --help'").c_str());
    return 2;
}

int ToolFailure(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s\n", Printable(std::string(program) + ": " + problem).c_str());
    return 1;
}

}  // namespace tooling
