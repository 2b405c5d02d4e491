#include "app_fixture.h"

#include "app/WinMain.h"
#include "platform/resources.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceTable.h"

namespace appfixture {

HINSTANCE StartHost() {
    host::StartHeadless();
    demoApp = DemoApp();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    return instance;
}

bool StartApp() {
    HINSTANCE instance = StartHost();
    if (!StartApplication(instance, SW_SHOWNORMAL)) return false;
    HACCEL table = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDC_ORVALE));
    headless::SetPumpFilter([table](MSG* msg) { return TranslateMainWindowAccelerator(table, msg); });
    headless::Pump();
    return true;
}

void StopApp() {
    headless::SetIdleHandler(nullptr);
    headless::SetPumpFilter(nullptr);
    if (IsWindow(demoApp.mainWindow)) {
        DestroyWindow(demoApp.mainWindow);
        headless::Pump();
    }
    host::Stop();
}

RECT RectInMain(HWND window) { return RectInTop(demoApp.mainWindow, window); }

RECT RectInTop(HWND topLevel, HWND window) {
    RECT mainOuter;
    RECT mainClient;
    RECT r;
    GetWindowRect(topLevel, &mainOuter);
    GetClientRect(topLevel, &mainClient);
    GetWindowRect(window, &r);
    // The frame is as wide on the left, right and bottom; the caption adds to the top.
    const int side = ((mainOuter.right - mainOuter.left) - mainClient.right) / 2;
    const int top = (mainOuter.bottom - mainOuter.top) - mainClient.bottom - side;
    const int dx = mainOuter.left + side;
    const int dy = mainOuter.top + top;
    return RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

void ClickControl(HWND control) {
    const RECT r = RectInMain(control);
    headless::Click(demoApp.mainWindow, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void SendScroll(HWND bar, int code, int thumb) {
    SendMessageA(demoApp.mainWindow, WM_VSCROLL, MAKEWPARAM(code, thumb), LPARAM(bar.value));
}

std::string WindowText(HWND window) {
    char text[256];
    GetWindowTextA(window, text, int(sizeof text));
    return text;
}

const Surface& MainPicture() { return headless::Framebuffer(demoApp.mainWindow); }

namespace {

constexpr uint32_t kScribble = 0x00FF00FF;

// A point inside the part of each panel that its tape's copy covers, so that a clock tick,
// which does not refill the panel background, also counts as a redraw.
POINT TapeProbe(int panel) { return panel < 2 ? POINT{10, 100} : POINT{150, 100}; }

}  // namespace

void ScribblePanels() {
    for (HWND panel : demoApp.panelWindows) {
        HDC dc = GetDC(panel);
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
        RECT r;
        GetClientRect(panel, &r);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        ReleaseDC(panel, dc);
    }
}

std::vector<int> PanelsRedrawn() {
    std::vector<int> redrawn;
    const Surface& picture = MainPicture();
    for (int i = 0; i < 4; ++i) {
        const Rect& r = demoApp.panelRects[i];
        const POINT probe = TapeProbe(i);
        const int x = r.left + probe.x;
        const int y = r.top + probe.y;
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
        if (picture.Row(y)[x] != kScribble) redrawn.push_back(i);
    }
    return redrawn;
}

}  // namespace appfixture
