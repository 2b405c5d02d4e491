// Starts the SDL host, registers the program's resources and runs WinMain.
#include <cstdio>
#include <string>

#include "app/WinMain.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"

int main() {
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
