// The program in the headless host, given the same clicks as the end-to-end run gives the
// real one, writes the picture it ends with: with the clock stopped both must show the
// same pixels, so whatever the screen shows that differs is lost on the way to it.
//
//   orvale_e2e_twin OUT.png [X,Y ...]     (client coordinates of left clicks, in order)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DemoApp.h"
#include "app/WinMain.h"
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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [X,Y ...]\n", argv[0]);
        return 2;
    }
    host::StartHeadless();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    if (!StartApplication(instance, SW_SHOWNORMAL)) {
        std::fprintf(stderr, "%s: start-up failed\n", argv[0]);
        return 1;
    }
    headless::Pump();
    const HWND main = demoApp.mainWindow;
    for (int i = 2; i < argc; ++i) {
        POINT p;
        if (!ParsePoint(argv[i], &p)) {
            std::fprintf(stderr, "%s: not a point: %s\n", argv[0], argv[i]);
            return 2;
        }
        headless::Click(main, p.x, p.y);
    }
    headless::Pump();
    const bool written = WritePng(headless::Framebuffer(main), argv[1]);
    DestroyWindow(main);
    headless::Pump();
    host::Stop();
    if (!written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
