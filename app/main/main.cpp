// Reads the command line, starts the SDL host at the chosen scale, registers the program's
// resources and runs WinMain.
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
    gdi::SetDeviceScale(ChooseScale(line, std::getenv("GDK_SCALE")));
    std::string reason;
    if (!host::StartSdl(&reason)) {
        std::fprintf(stderr, "orvale: cannot open a window: %s\n", reason.c_str());
        return 1;
    }
    if (line.scale == 0 && !std::getenv("GDK_SCALE")) gdi::SetDeviceScale(host::SdlDisplayScale());
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    const int exitCode = WinMain(instance, nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
    host::Stop();
    return exitCode;
}
