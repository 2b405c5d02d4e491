// Renders the whole window in the headless host and writes it as a PNG:
//   snapshot --preset none|reset|stress [--scroll ACC,AIR,VS,ALT] [--ticks N] [--scale N] --out FILE
// "none" keeps the start-up state (clock stopped); a preset is pressed as its button would
// be (which starts the clock), the scroll bars
// are then set to the given thumb positions, and N clock ticks of 20 ms are run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/DemoApp.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/gdi/png.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"

namespace {

constexpr int kScrollBarCount = 4;
constexpr int kMaxTicks = 1000000;
constexpr int kLeaveAlone = -1;
constexpr int kNoPreset = -1;  // the start-up state

struct Options {
    int presetButton = 0;
    int scroll[kScrollBarCount] = {kLeaveAlone, kLeaveAlone, kLeaveAlone, kLeaveAlone};
    long ticks = 0;
    long scale = 1;
    bool help = false;
    std::string out;
};

void PrintUsage(FILE* to, const char* program) {
    std::fprintf(to,
                 "usage: %s --preset none|reset|stress [--scroll ACC,AIR,VS,ALT] [--ticks N] [--scale N] --out FILE\n"
                 "Renders the program's window in memory and writes it as a PNG.\n"
                 "  --preset   none keeps the start-up state; reset or stress presses that button\n"
                 "             (which starts the clock)\n"
                 "  --scroll   thumb positions 0..200 of the acceleration, airspeed, vertical speed\n"
                 "             and altitude bars; '-' leaves a bar where it is\n"
                 "  --ticks    clock ticks of 20 ms to run before the picture is taken (default 0)\n"
                 "  --scale    device pixels per pixel, 1..4 (default 1)\n"
                 "  --out      the PNG file to write\n"
                 "  --help     print this help and exit\n",
                 program);
}

int Usage(const char* program, const char* problem) {
    std::fprintf(stderr, "%s: %s; try '%s --help'\n", program, problem, program);
    return 2;
}

bool ParseInt(const char* text, long low, long high, long* value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

bool ParseScroll(const char* text, int (&positions)[kScrollBarCount]) {
    std::string list(text);
    size_t start = 0;
    for (int i = 0; i < kScrollBarCount; ++i) {
        const size_t comma = list.find(',', start);
        const bool last = i == kScrollBarCount - 1;
        if (last != (comma == std::string::npos))
            return false;
        const std::string item = list.substr(start, last ? std::string::npos : comma - start);
        long value = 0;
        if (item == "-")
            positions[i] = kLeaveAlone;
        else if (ParseInt(item.c_str(), 0, 200, &value))
            positions[i] = int(value);
        else
            return false;
        start = comma + 1;
    }
    return true;
}

// Empty on success, otherwise what is wrong with the arguments.
std::string Parse(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
            options->help = true;
            return {};
        }
        if (i + 1 >= argc)
            return std::string("missing value after ") + option;
        const char* value = argv[++i];
        if (std::strcmp(option, "--preset") == 0) {
            if (std::strcmp(value, "none") == 0)
                options->presetButton = kNoPreset;
            else if (std::strcmp(value, "reset") == 0)
                options->presetButton = kResetButtonId;
            else if (std::strcmp(value, "stress") == 0)
                options->presetButton = kStressButtonId;
            else
                return std::string("unknown preset '") + value + "'";
        } else if (std::strcmp(option, "--scroll") == 0) {
            if (!ParseScroll(value, options->scroll))
                return std::string("bad scroll positions '") + value + "'";
        } else if (std::strcmp(option, "--ticks") == 0) {
            if (!ParseInt(value, 0, kMaxTicks, &options->ticks))
                return std::string("bad tick count '") + value + "'";
        } else if (std::strcmp(option, "--scale") == 0) {
            if (!ParseInt(value, 1, gdi::kMaxDeviceScale, &options->scale))
                return std::string("bad scale '") + value + "'";
        } else if (std::strcmp(option, "--out") == 0) {
            options->out = value;
        } else {
            return std::string("unknown option ") + option;
        }
    }
    if (options->presetButton == 0)
        return "no preset given";
    if (options->out.empty())
        return "no output file given";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const std::string problem = Parse(argc, argv, &options);
    if (!problem.empty())
        return Usage(argv[0], problem.c_str());
    if (options.help) {
        PrintUsage(stdout, argv[0]);
        return 0;
    }

    gdi::SetDeviceScale(int(options.scale));
    host::StartHeadless();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    if (!StartApplication(instance, SW_SHOWNORMAL)) {
        std::fprintf(stderr, "%s: the main window could not be created\n", argv[0]);
        host::Stop();
        return 1;
    }
    headless::Pump();

    const HWND main = demoApp.mainWindow;
    if (options.presetButton != kNoPreset)
        SendMessageA(main, WM_COMMAND, MAKEWPARAM(options.presetButton, 0), 0);
    for (int i = 0; i < kScrollBarCount; ++i) {
        if (options.scroll[i] != kLeaveAlone)
            SendMessageA(main, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, options.scroll[i]),
                         LPARAM(demoApp.scrollBars[i].value));
    }
    headless::Pump();
    for (long tick = 0; tick < options.ticks; ++tick)
        headless::Run(demoApp.flight.tickInterval);
    headless::Pump();

    const bool written = WritePng(headless::Framebuffer(main), options.out.c_str());
    DestroyWindow(main);
    headless::Pump();
    host::Stop();
    if (!written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], options.out.c_str());
        return 1;
    }
    return 0;
}
