// Reads the command line, starts the SDL host at the chosen scale, registers the program's
// resources and runs WinMain.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "app/WinMain.h"
#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help: std::fputs(UsageText(), stdout); return 0;
        case CommandLine::Action::Version: std::fputs(VersionText().c_str(), stdout); return 0;
        case CommandLine::Action::Fail: std::fprintf(stderr, "%s\n", line.error.c_str()); return kExitUsage;
        case CommandLine::Action::Run: break;
    }
    // A display or a flight-data socket whose peer went away must fail a write with EPIPE,
    // which the program reports, instead of killing it silently.
    std::signal(SIGPIPE, SIG_IGN);
    gdi::SetDeviceScale(ChooseScale(line, std::getenv("GDK_SCALE")));
    std::string reason;
    if (!host::StartSdl(&reason)) {
        std::fprintf(stderr, "orvale: cannot open a window: %s\n", reason.c_str());
        return 1;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    const int exitCode = WinMain(instance, nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
    host::Stop();
    return exitCode;
}
