// Films a run of the whole window in the headless host and writes a lossless animated WebP:
//   animate --preset none|reset|stress [--scroll ACC,AIR,VS,ALT] [--ticks N] [--scale N]
//           [--values AIR,ALT,VS[,ACC]] [--frames F] [--ticks-per-frame K] --out FILE
//   animate --replay FILE [--at SECONDS] [--ticks N] [--scale N] [--frames F] [--ticks-per-frame K] --out FILE
// The first frame is the picture after N ticks (as snapshot takes it), each later one K ticks
// on; every frame is shown for K x 20 ms, so the animation plays at the speed of the flight.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/support/command_line.h"
#include "tools/support/headless_run.h"

namespace {

constexpr long kMaxFrames = 10000;
constexpr long kMaxTicksPerFrame = 1000;

bool ParseFilmOption(const char* option, const char* value, tooling::Recording* recording, std::string* problem) {
    if (std::strcmp(option, "--frames") == 0) {
        if (!tooling::ParseInt(value, 1, kMaxFrames, &recording->frames))
            *problem = std::string("bad frame count '") + value + "'";
    } else if (std::strcmp(option, "--ticks-per-frame") == 0) {
        if (!tooling::ParseInt(value, 1, kMaxTicksPerFrame, &recording->ticksPerFrame))
            *problem = std::string("bad ticks per frame '") + value + "'";
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tooling::Recording recording;
    std::string out;
    bool help = false;
    const std::string problem = tooling::ParseRunCommand(
        argc, argv, &recording.setup, &out, &help, [&recording](const char* option, const char* value, std::string* wrong) {
            return ParseFilmOption(option, value, &recording, wrong);
        },
        {"frames", "ticks-per-frame"});
    if (!problem.empty())
        return tooling::CommandLineError(argv[0], problem);
    if (help) {
        std::printf("usage: %s --preset none|reset|stress [--scroll ACC,AIR,VS,ALT] [--ticks N] [--scale N]\n"
                    "          [--values AIR,ALT,VS[,ACC]] [--frames F] [--ticks-per-frame K] --out FILE\n"
                    "       %s --replay FILE [--at SECONDS] [--ticks N] [--scale N] [--frames F]\n"
                    "          [--ticks-per-frame K] --out FILE\n"
                    "Films the program's window in memory and writes it as a lossless animated WebP.\n"
                    "%s"
                    "  --frames           frames to film (default 1)\n"
                    "  --ticks-per-frame  clock ticks from one frame to the next (default 1)\n"
                    "  --out              the animated WebP file to write\n"
                    "  --help             print this help and exit\n",
                    argv[0], argv[0], tooling::kRunOptionsUsage);
        return 0;
    }
    const std::string failure = tooling::RecordWebp(recording, out.c_str());
    if (!failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.c_str());
        return 1;
    }
    return 0;
}
