/*
 * Runs the program inside the test process and drives it through window messages. StartApp resets
 * the global state, runs start-up, installs the pump filter and pumps once; the click, scroll and
 * picture helpers then work on demoApp.mainWindow and need that window to exist. StopApp comes
 * last and also copes with a window that is already gone. To detect drawing, a test calls
 * ScribblePanels, pumps, and then asks PanelsRedrawn.
 */
#include "app_fixture.h"

#include "app/WinMain.h"
#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "platform/resources.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceTable.h"

namespace appfixture {

namespace {

// Raised by the pump filter and reset by StartApp, so the count stays readable after StopApp.
unsigned long long clockTicks = 0;

bool Failed(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

HINSTANCE StartHost() {
    host::StartHeadless();
    // These globals outlive a test, so each start replaces them. vsiPrevBox lies outside DemoApp
    // and needs its own reset.
    demoApp = DemoApp();
    vsiPrevBox = Rect();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &ProgramResources());
    return instance;
}

bool StartApp(std::string* error, sources::FlightFeed* feed) {
    HINSTANCE instance = StartHost();
    // Has to follow StartHost, which replaces demoApp and would wipe the pointer, and precede
    // StartApplication.
    demoApp.feed = feed;
    if (!StartApplication(instance, SW_SHOWNORMAL)) return Failed(error, "StartApplication returned false");
    HACCEL table = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDC_ORVALE));
    clockTicks = 0;
    // The table is captured by value because the filter goes on running after this function has
    // returned.
    headless::SetPumpFilter([table](MSG* msg) {
        if (msg->message == WM_TIMER && msg->hwnd == demoApp.mainWindow) ++clockTicks;
        return TranslateMainWindowAccelerator(table, msg);
    });
    headless::Pump();
    if (!IsWindow(demoApp.mainWindow) || !IsWindowVisible(demoApp.mainWindow))
        return Failed(error, "no visible main window after start-up");
    return true;
}

bool CloseMain() {
    // Saved first, so that the last check asks about the same window whatever the teardown does to
    // demoApp.mainWindow.
    HWND main = demoApp.mainWindow;
    headless::RequestClose(main);
    headless::Pump();
    return !IsWindow(main);
}

void StopApp() {
    // Both callbacks go before the window is destroyed, so the final pump runs without them.
    headless::SetIdleHandler(nullptr);
    headless::SetPumpFilter(nullptr);
    if (IsWindow(demoApp.mainWindow)) {
        DestroyWindow(demoApp.mainWindow);
        headless::Pump();
    }
    host::Stop();
}

unsigned long long ClockTicks() { return clockTicks; }

HWND OpenDialog() {
    const std::vector<HWND> tops = headless::TopLevelWindows();
    // Searches from the end of the list, so with several dialogs open the last one listed is
    // returned.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        if (*it != demoApp.mainWindow) return *it;
    }
    return HWND();
}

RECT RectInMain(HWND window) { return RectInTop(demoApp.mainWindow, window); }

RECT RectInTop(HWND topLevel, HWND window) {
    RECT mainOuter{};
    RECT mainClient{};
    RECT r{};
    GetWindowRect(topLevel, &mainOuter);
    GetClientRect(topLevel, &mainClient);
    GetWindowRect(window, &r);
    // The frame is as wide on the left, right and bottom; the caption adds to the top.
    const int side = ((mainOuter.right - mainOuter.left) - mainClient.right) / 2;
    // For example, an outer size of 206 by 229 around a client area of 200 by 200 gives a side of
    // 3 and a top of 26.
    const int top = (mainOuter.bottom - mainOuter.top) - mainClient.bottom - side;
    const int dx = mainOuter.left + side;
    const int dy = mainOuter.top + top;
    return RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
}

POINT CentreInMain(HWND window) {
    const RECT r = RectInMain(window);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickControl(HWND control) {
    const POINT centre = CentreInMain(control);
    headless::Click(demoApp.mainWindow, centre.x, centre.y);
}

void SendScroll(HWND bar, int code, int thumb) {
    // SendMessageA returns once the message has been handled, so no pump is needed. The thumb
    // travels in the high word and keeps only 16 bits.
    SendMessageA(demoApp.mainWindow, WM_VSCROLL, MAKEWPARAM(code, thumb), LPARAM(bar.value));
}

std::string WindowText(HWND window) {
    // Text beyond 255 characters is cut off.
    char text[256];
    GetWindowTextA(window, text, int(sizeof text));
    return text;
}

const Surface& MainPicture() { return headless::Framebuffer(demoApp.mainWindow); }

namespace {

// Matches RGB(255, 0, 255) in ScribblePanels: red and blue are equal, so the opposite byte orders
// of COLORREF and surface pixels give the same number.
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
        // A panel whose probe falls outside the picture is left out, so it counts as not redrawn.
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
        if (picture.Row(y)[x] != kScribble) redrawn.push_back(i);
    }
    return redrawn;
}

}  // namespace appfixture
