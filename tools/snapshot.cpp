// Renders the whole window in the headless host and writes it as a PNG:
//   snapshot --preset none|reset|stress [--scroll ACC,AIR,VS,ALT] [--ticks N] [--scale N]
//            [--values AIR,ALT,VS[,ACC] | --replay FILE] --out FILE
// "none" keeps the start-up state (clock stopped); a preset is pressed as its button would
// be (which starts the clock), the scroll bars are then set to the given thumb positions,
// and N clock ticks of 20 ms are run.
#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "files/LineWriter.h"
#include "platform/gdi/png.h"
#include "tools/support/command_line.h"
#include "tools/support/headless_run.h"

int main(int argc, char** argv) {
    tooling::RunSetup setup;
    std::string out;
    bool help = false;
    const std::string problem = tooling::ParseRunCommand(argc, argv, &setup, &out, &help,
                                                         [](const char*, const char*, std::string*) { return false; });
    if (!problem.empty())
        return tooling::CommandLineError(argv[0], problem);
    if (help)
        return PrintToStdout(argv[0], std::string("usage: ") + argv[0] +
                                          " --preset none|reset|stress [--scroll ACC,AIR,VS,ALT] [--ticks N] [--scale N]\n"
                                          "          [--values AIR,ALT,VS[,ACC] | --replay FILE] --out FILE\n"
                                          "Renders the program's window in memory and writes it as a PNG.\n" +
                                          tooling::kRunOptionsUsage +
                                          "  --out      the PNG file to write\n"
                                          "  --help     print this help and exit\n");
    files::IgnoreFileSizeSignal();  // a file-size limit fails the write, which is reported
    std::string why;
    {
        tooling::HeadlessRun run(setup);
        if (!run.Started())
            return tooling::ToolFailure(argv[0], run.Problem().empty() ? "the main window could not be created" : run.Problem());
        if (WritePng(run.Picture(), out.c_str(), &why))
            return 0;
    }
    return tooling::ToolFailure(argv[0], "cannot write " + out + ": " + why);
}
