#pragma once
// The command lines of the picture tools: options that each take a value, read by
// getopt_long as the program reads its own (so "--preset=reset" and unambiguous prefixes such
// as "--pre reset" work), and the options that set up a headless run, which snapshot and
// animate share.
#include <functional>
#include <string>
#include <vector>

#include "tools/support/headless_run.h"

namespace tooling {

constexpr long kMaxTicks = 1000000;

// The usage lines of the options ParseRunOption reads.
extern const char* const kRunOptionsUsage;
// Reads --preset, --scroll, --ticks or --scale with its value into setup. False when the option is not
// one of them; true with *problem set when its value is wrong.
bool ParseRunOption(const char* option, const char* value, RunSetup* setup, std::string* problem);
bool ParseInt(const char* text, long low, long high, long* value);

// Offered each option with its value: false when the option is unknown, *problem set when the
// value is wrong.
using OptionHandler = std::function<bool(const char* option, const char* value, std::string* problem)>;
// The names (without dashes) of the options ParseRunOption reads.
extern const std::vector<std::string> kRunOptionNames;
// Reads the options named in `names`, each with its value, and offers each to `handle` under
// its full name ("--preset"). Empty when every option was taken, otherwise what is wrong.
// --help (or -h) stops the reading and sets *help.
std::string ParseOptionPairs(int argc, char** argv, const std::vector<std::string>& names, bool* help,
                             const OptionHandler& handle);
// The run options and --out, then the tool's own (`moreNames`, offered to `more`); a preset and
// --out FILE are required (unless --help).
std::string ParseRunCommand(int argc, char** argv, RunSetup* setup, std::string* out, bool* help,
                            const OptionHandler& more, const std::vector<std::string>& moreNames = {});
// What a tool says about a wrong command line: one line on stderr, exit code 2.
int CommandLineError(const char* program, const std::string& problem);
// What a tool says when it fails: "PROGRAM: PROBLEM" on stderr as one line, control
// characters escaped as the program escapes them; exit code 1.
int ToolFailure(const char* program, const std::string& problem);

}  // namespace tooling
