// The command line: parsed with getopt_long, which also accepts --scale=N and abbreviations.
#include "app/CommandLine.h"

#include <getopt.h>

#include <cstdlib>

#include "platform/gdi.h"

#ifndef ORVALE_VERSION
#error "the build passes ORVALE_VERSION"
#endif

namespace {

constexpr int kScaleOption = 256;
constexpr int kVersionOption = 257;

// A whole number 1..kMaxDeviceScale, else 0.
int ParseScale(const char* text) {
    if (!text || *text < '0' || *text > '9') return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value >= 1 && value <= gdi::kMaxDeviceScale ? int(value) : 0;
}

CommandLine Failure(std::string what) {
    CommandLine line;
    line.action = CommandLine::Action::Fail;
    line.error = "orvale: " + what + "; try 'orvale --help'";
    return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersionOption},
        {"scale", required_argument, nullptr, kScaleOption},
        {nullptr, 0, nullptr, 0},
    };
    CommandLine line;
    opterr = 0;  // the messages are ours
    optind = 0;  // a full restart of getopt's scan, so it can parse more than once
    for (;;) {
        int index = -1;
        const int c = getopt_long(argc, argv, "+:h", kOptions, &index);
        if (c == -1) break;
        const std::string seen = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        switch (c) {
            case 'h': line.action = CommandLine::Action::Help; break;
            case kVersionOption:
                if (line.action != CommandLine::Action::Help) line.action = CommandLine::Action::Version;
                break;
            case kScaleOption:
                line.scale = ParseScale(optarg);
                if (line.scale == 0) return Failure("invalid scale '" + std::string(optarg) + "' (a whole number 1..4)");
                break;
            case ':': return Failure("option '" + seen + "' needs a value");
            default:
                if (optopt != 0 && seen.starts_with("--")) return Failure("option '" + seen + "' takes no value");
                if (optopt != 0) return Failure(std::string("unknown option '-") + char(optopt) + "'");
                return Failure("unknown option '" + seen + "'");
        }
    }
    if (optind < argc) return Failure("unexpected argument '" + std::string(argv[optind]) + "'");
    return line;
}

int ChooseScale(const CommandLine& line, const char* gdkScale) {
    if (line.scale != 0) return line.scale;
    const int fromEnvironment = ParseScale(gdkScale);
    return fromEnvironment != 0 ? fromEnvironment : 1;
}

const char* UsageText() {
    return "Usage: orvale [OPTION]...\n"
           "Shows one simulated flight on aircraft instrument tapes: non-linear tapes on top,\n"
           "conventional tapes below; scroll bars set the values, a 50 Hz clock flies them.\n"
           "\n"
           "  -h, --help       print this help and exit\n"
           "      --version    print the version and exit\n"
           "      --scale N    draw each pixel as N x N, N = 1..4 (default: GDK_SCALE, else 1)\n"
           "\n"
           "Exit status: 0 when the window was closed, 1 when no window could be opened,\n"
           "2 for a bad command line.\n";
}

std::string VersionText() {
    return "orvale " ORVALE_VERSION "\n"
           "Copyright (C) 2026 the orvale developers\n"
           "License: MIT <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n"
           "The embedded glyphs of the Liberation Sans fonts are under the SIL Open Font License 1.1.\n";
}
