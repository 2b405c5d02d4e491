// Films a run of the whole window in the headless host and writes a lossless animated WebP:
//   animate --preset none|reset|stress [--scroll ACC,AIR,VS,ALT] [--ticks N] [--scale N]
//           [--frames F] [--ticks-per-frame K] --out FILE
// The first frame is the picture after N ticks (as snapshot takes it), each later one K ticks
// on; every frame is shown for K x 20 ms, so the animation plays at the speed of the flight.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/CommandLine.h"
#include "files/LineWriter.h"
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
    if (help)
        return PrintToStdout(argv[0], std::string("usage: ") + argv[0] +
                                          " --preset none|reset|stress [--scroll ACC,AIR,VS,ALT] [--ticks N] [--scale N]\n"
                                          "          [--frames F] [--ticks-per-frame K] --out FILE\n"
                                          "Films the program's window in memory and writes it as a lossless animated WebP.\n" +
                                          tooling::kRunOptionsUsage +
                                          "  --frames           frames to film (default 1)\n"
                                          "  --ticks-per-frame  clock ticks from one frame to the next (default 1)\n"
                                          "  --out              the animated WebP file to write\n"
                                          "  --help             print this help and exit\n");
    files::IgnoreFileSizeSignal();  // a file-size limit fails the write, which is reported
    const std::string failure = tooling::RecordWebp(recording, out.c_str());
    return failure.empty() ? 0 : tooling::ToolFailure(argv[0], failure);
}
