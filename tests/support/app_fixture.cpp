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
    headless::SetPumpFilter([table](MSG* msg) { return TranslateAcceleratorA(msg->hwnd, table, msg) != 0; });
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

RECT RectInMain(HWND window) {
    RECT mainOuter;
    RECT mainClient;
    RECT r;
    GetWindowRect(demoApp.mainWindow, &mainOuter);
    GetClientRect(demoApp.mainWindow, &mainClient);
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

}  // namespace appfixture
