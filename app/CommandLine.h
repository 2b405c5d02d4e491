#pragma once
// The program's command line, GNU style: --help, --version, --scale N and the flight sources.
#include <string>
#include <string_view>

#include "app/ExperimentMode.h"
#include "sources/FlightFeed.h"

struct CommandLine {
    enum class Action { Run, Help, Version, Fail };
    Action action = Action::Run;
    int scale = 0;      // 0 when --scale was not given
    sources::FeedOptions feed;  // --flightgear, --xplane or --replay, with --listen and --instruments
    std::string record;         // --record FILE
    ExperimentOptions experiment;  // --experiment with --participant, --output, --seed, --trials, --exposure
    std::string error;  // Fail: one line naming the bad option or value
};

constexpr int kExitUsage = 2;  // the exit code of a bad command line

CommandLine ParseCommandLine(int argc, char** argv);
// --scale N if given, else GDK_SCALE if it is a whole number 1..4 (`gdkScale` may be null), else 1.
int ChooseScale(const CommandLine& line, const char* gdkScale);
// Text for a one-line message: control characters and bytes that are not printable ASCII
// written as escapes (\n, \x1b), so what came from outside cannot break the line.
std::string Printable(std::string_view text);
// Prints `text` on stdout for --help or --version: 0, or 1 with a message on stderr naming
// `program` when it could not all be written (a full disk, /dev/full).
int PrintToStdout(const char* program, std::string_view text);
// What --help and --version print, each ending in a newline.
const char* UsageText();
std::string VersionText();
