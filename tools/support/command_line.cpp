#include "tools/support/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>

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

std::string ParseOptionPairs(int argc, char** argv, bool* help, const OptionHandler& handle) {
    *help = false;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
            *help = true;
            return {};
        }
        if (i + 1 >= argc)
            return std::string("missing value after ") + option;
        const char* value = argv[++i];
        std::string problem;
        if (!handle(option, value, &problem))
            return std::string("unknown option ") + option;
        if (!problem.empty())
            return problem;
    }
    return {};
}

std::string ParseRunCommand(int argc, char** argv, RunSetup* setup, std::string* out, bool* help,
                            const OptionHandler& more) {
    const std::string problem =
        ParseOptionPairs(argc, argv, help, [&](const char* option, const char* value, std::string* wrong) {
            if (std::strcmp(option, "--out") == 0) {
                *out = value;
                return true;
            }
            return ParseRunOption(option, value, setup, wrong) || more(option, value, wrong);
        });
    if (!problem.empty() || *help)
        return problem;
    if (setup->preset == Preset::Unset)
        return "no preset given";
    if (out->empty())
        return "no output file given";
    return {};
}

int CommandLineError(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s; try '%s --help'\n", program, problem.c_str(), program);
    return 2;
}

}  // namespace tooling
