// The program in the headless host, given the same clicks as the end-to-end run gives the
// real one, writes the picture it ends with: with the clock stopped both must show the
// same pixels, so whatever the screen shows that differs is lost on the way to it.
//
//   orvale_e2e_twin [--scale N] [--text-cells RRGGBB] OUT.png [X,Y ...]
// X,Y are client coordinates (device pixels) of left clicks, in order. --text-cells fills
// each text cell in that colour instead of drawing the text (gdi::SetTextCellProbe).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DemoApp.h"
#include "app/WinMain.h"
#include "platform/gdi.h"
#include "platform/host.h"
#include "platform/gdi/png.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"

namespace {

bool ParsePoint(const char* text, POINT* point) {
    char* end = nullptr;
    const long x = std::strtol(text, &end, 10);
    if (end == text || *end != ',') return false;
    const char* second = end + 1;
    const long y = std::strtol(second, &end, 10);
    if (end == second || *end != '\0') return false;
    point->x = LONG(x);
    point->y = LONG(y);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        const std::string option = argv[first];
        if (option == "--scale") {
            gdi::SetDeviceScale(std::atoi(argv[first + 1]));
        } else if (option == "--text-cells") {
            const unsigned long rgb = std::strtoul(argv[first + 1], nullptr, 16);
            gdi::SetTextCellProbe(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        } else {
            std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[first]);
            return 2;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--scale N] [--text-cells RRGGBB] OUT.png [X,Y ...]\n", argv[0]);
        return 2;
    }
    const char* outFile = argv[first];
    host::StartHeadless();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    if (!StartApplication(instance, SW_SHOWNORMAL)) {
        std::fprintf(stderr, "%s: start-up failed\n", argv[0]);
        return 1;
    }
    headless::Pump();
    const HWND main = demoApp.mainWindow;
    for (int i = first + 1; i < argc; ++i) {
        POINT p;
        if (!ParsePoint(argv[i], &p)) {
            std::fprintf(stderr, "%s: not a point: %s\n", argv[0], argv[i]);
            return 2;
        }
        headless::Click(main, p.x, p.y);
    }
    headless::Pump();
    const bool written = WritePng(headless::Framebuffer(main), outFile);
    DestroyWindow(main);
    headless::Pump();
    host::Stop();
    if (!written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], outFile);
        return 1;
    }
    return 0;
}
