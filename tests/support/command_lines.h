#pragma once
// The program's command line parsed from a list of arguments, as a shell would pass them.
#include <string>
#include <vector>

#include "app/CommandLine.h"

inline CommandLine ParseArguments(std::vector<std::string> args) {
    args.insert(args.begin(), "orvale");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ParseCommandLine(int(args.size()), argv.data());
}
