// The browser build's entry point: starts the web host, registers the program's resources and
// runs WinMain. The page may ask for a picture that can be compared with the snapshot tool:
//   --preset none|reset|stress [--ticks N]
// presses that preset as the snapshot tool does and runs N clock ticks at once on a virtual
// clock that then stands still.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/DemoApp.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"

namespace {

constexpr long kMaxTicks = 1000000;

struct Options {
    bool comparable = false;
    int presetButton = 0;  // 0: the start-up state
    long ticks = 0;
};

bool Parse(int argc, char** argv, Options* options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1];
        options->comparable = true;
        if (std::strcmp(argv[i], "--preset") == 0) {
            if (std::strcmp(value, "reset") == 0) options->presetButton = kResetButtonId;
            else if (std::strcmp(value, "stress") == 0) options->presetButton = kStressButtonId;
            else if (std::strcmp(value, "none") != 0) return false;
        } else if (std::strcmp(argv[i], "--ticks") == 0) {
            char* end = nullptr;
            options->ticks = std::strtol(value, &end, 10);
            if (end == value || *end || options->ticks < 0 || options->ticks > kMaxTicks) return false;
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

// Dispatches what start-up left queued (its paints), as the snapshot tool does before a preset.
void DispatchPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

// For the page's tests: the clock moves the airspeed by acceleration x 20 ms a tick.
extern "C" EMSCRIPTEN_KEEPALIVE double orvale_airspeed() { return demoApp.flight.airspeed; }
extern "C" EMSCRIPTEN_KEEPALIVE double orvale_acceleration() { return demoApp.flight.acceleration; }

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fprintf(stderr, "orvale: usage: --preset none|reset|stress [--ticks N]\n");
        return 2;
    }
    host::StartWeb(options.comparable ? options.ticks : host::kRealTimeClock);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    if (!StartApplication(instance, SW_SHOWNORMAL)) {
        std::fprintf(stderr, "orvale: cannot create the main window\n");
        return 1;
    }
    if (options.presetButton) {
        DispatchPending();
        SendMessageA(demoApp.mainWindow, WM_COMMAND, MAKEWPARAM(options.presetButton, 0), 0);
    }
    const int exitCode = RunMessageLoop(instance);
    host::Stop();
    return exitCode;
}
