// A window with a push button, a scroll bar and a static, shown through the SDL2 host.
// It prints what it receives ("click N", "scroll CODE POS", "close") so that a script can
// follow it, and exits 0 when its window is closed.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/resources.h"
#include "platform/user.h"

namespace {

constexpr int kButtonId = 1;
constexpr int kBarId = 2;
constexpr int kStaticId = 3;
// The same value as kButtonId is no clash: this one keys the icon table, the others are child
// control ids.
constexpr int kIconId = 1;
constexpr int kRange = 100;
constexpr int kPage = 10;

int clicks = 0;

// Flushes after each line, because stdout into a pipe is normally block buffered and a script
// would otherwise wait for its output. The format may use up to two int conversions; unused
// arguments are ignored by printf.
void Say(const char* format, int a = 0, int b = 0) {
    std::printf(format, a, b);
    std::fflush(stdout);
}

ResourceImage MakeIcon() {
    ResourceImage icon{32, 32, std::vector<uint32_t>(32 * 32, 0x00204080)};
    for (int y = 4; y < 28; ++y) {
        // Pixels are stored row by row, 32 to a row, so x=12, y=4 is index 140. The light bar
        // covers columns 12 to 19 and rows 4 to 27.
        for (int x = 12; x < 20; ++x) icon.pixels[size_t(y * 32 + x)] = 0x00F0F0F0;
    }
    return icon;
}

// Turns a scroll request into a new position: the code is applied to the bar's current position,
// and only SB_THUMBPOSITION uses thumb.
void OnScroll(HWND bar, int code, int thumb) {
    int pos = GetScrollPos(bar, SB_CTL);
    switch (code) {
        case SB_LINEUP: pos -= 1; break;
        case SB_LINEDOWN: pos += 1; break;
        case SB_PAGEUP: pos -= kPage; break;
        case SB_PAGEDOWN: pos += kPage; break;
        case SB_THUMBPOSITION: pos = thumb; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = kRange; break;
        // Other codes, such as SB_THUMBTRACK during a drag, neither move the bar nor print a line.
        default: return;
    }
    SetScrollPos(bar, SB_CTL, pos, TRUE);
    // Reads the position back instead of printing pos, which can leave the range: a page down at
    // 95 asks for 105.
    Say("scroll %d %d\n", code, GetScrollPos(bar, SB_CTL));
}

LRESULT DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            CreateWindowExA(0, "BUTTON", "Click me", WS_CHILD | WS_VISIBLE, 20, 20, 120, 30, window,
                            HMENU(kButtonId), HINSTANCE(), nullptr);
            CreateWindowExA(0, "STATIC", "Clicks: 0", WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_CENTER, 20, 70, 200, 20,
                            window, HMENU(kStaticId), HINSTANCE(), nullptr);
            HWND bar = CreateWindowExA(0, "SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN, 300,
                                       20, 20, 230, window, HMENU(kBarId), HINSTANCE(), nullptr);
            // The range comes before the position, since 50 would not fit the empty range a scroll
            // bar control starts with.
            SetScrollRange(bar, SB_CTL, 0, kRange, FALSE);
            SetScrollPos(bar, SB_CTL, kRange / 2, FALSE);
            return 0;
        }
        case WM_SIZE:
            Say("size %d %d\n", LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kButtonId) {
                // Counting up first gives the label and the printed line the same number, 1 for
                // the first click.
                std::string text = "Clicks: " + std::to_string(++clicks);
                SetWindowTextA(GetDlgItem(window, kStaticId), text.c_str());
                Say("click %d\n", clicks);
            }
            return 0;
        case WM_VSCROLL:
            // The int16_t cast keeps the sign: a high word of 0xFFFF becomes -1, not 65535.
            OnScroll(HWND(uint32_t(lParam)), LOWORD(wParam), int16_t(HIWORD(wParam)));
            return 0;
        case WM_CLOSE:
            Say("close\n");
            // Sends WM_DESTROY before it returns, and that case posts the quit message that ends
            // the loop in main.
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int main() {
    std::string error;
    if (!host::StartDisplay(&error)) {
        std::fprintf(stderr, "widget_demo: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    // Registered by address, so it has to outlive the registration, which is dropped at the end of
    // main.
    static ResourceTable resources;
    resources.icons[kIconId] = {MakeIcon()};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterResourceTable(instance, &resources);

    WNDCLASSEXA wc;
    wc.lpfnWndProc = DemoProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconId));
    wc.hCursor = LoadCursorA(HINSTANCE(), IDC_ARROW);
    // A window class takes a system colour as its index plus one, which keeps index 0 distinct
    // from a null brush.
    wc.hbrBackground = HBRUSH(uint32_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = "OrvaleWidgetDemo";
    RegisterClassExA(&wc);
    // WM_CREATE is handled inside this call, so the three children exist once it returns.
    HWND window = CreateWindowExA(0, "OrvaleWidgetDemo", "orvale widget demo", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  100, 100, 400, 300, HWND(), HMENU(), instance, nullptr);
    if (!window) {
        std::fprintf(stderr, "widget_demo: cannot create the window\n");
        host::Stop();
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    Say("ready\n");

    MSG msg;
    // Stops on 0, for WM_QUIT, and on -1, for an error.
    while (GetMessageA(&msg, HWND(), 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    host::Stop();
    RegisterResourceTable(instance, nullptr);
    return int(msg.wParam);
}
