// The headless host: windows in memory, a virtual clock and injected input.
#include <algorithm>
#include <memory>

#include "platform/host.h"
#include "platform/hosts/host_factories.h"
#include "platform/user/window_system.h"

using namespace win;

// Tests drive the program from outside: each input call updates the held buttons or modifiers
// where needed, hands the event to the window system and then pumps, so its messages have been
// dispatched by the time it returns. The clock, the held buttons and the two handlers sit in one
// shared state object, which both the host object and the free functions use. Time stands still
// except in Run, which stops at timer deadlines on the way, and Stall, which skips over them.
static_assert(headless::kShift == 1 && headless::kCtrl == 2 && headless::kAlt == 4);

namespace {

// A window procedure that keeps invalidating itself in WM_PAINT must not hang a test.
constexpr int kPumpLimit = 1000000;

struct HeadlessState {
    uint64_t now = 0;
    WPARAM buttons = 0;
    // Shared so that a handler that replaces itself while running stays alive, and keeps its state.
    std::shared_ptr<std::function<bool()>> idle;
    std::shared_ptr<std::function<bool(MSG*)>> filter;
    bool running = false;
};

HeadlessState& H() {
    static HeadlessState state;
    return state;
}

class HeadlessHost final : public Host {
public:
    HeadlessHost() {
        H().now = 0;
        H().buttons = 0;
        H().running = true;
    }
    ~HeadlessHost() override { H().running = false; }

    uint64_t NowMs() override { return H().now; }
    bool PollInput(bool) override { return false; }
    // The deadline is ignored because virtual time does not pass by itself; the idle handler has
    // to move it. The inner check covers a handler set to an empty function, which still gets a
    // non-null pointer.
    bool WaitForInput(uint64_t) override {
        std::shared_ptr<std::function<bool()>> idle = H().idle;
        return idle && *idle && (*idle)();
    }
    // There is no display to copy to, so the pixels stay in each framebuffer and only the record
    // of changed areas is dropped.
    void Present() override {
        for (HWND top : Sys().topLevels) {
            if (Window* w = Find(top)) w->dirty.Clear();
        }
    }
};

// With no timers this gives UINT64_MAX, which ends the loop in Run.
uint64_t NextDeadline() {
    uint64_t next = UINT64_MAX;
    for (const Timer& t : Sys().timers) next = std::min(next, t.due);
    return next;
}

WPARAM ButtonFlag(headless::Button button) { return button == headless::Left ? MK_LBUTTON : MK_RBUTTON; }

}  // namespace

namespace win {

std::unique_ptr<Host> MakeHeadlessHost() { return std::make_unique<HeadlessHost>(); }

void HeadlessStopped() {
    H().idle = nullptr;
    H().filter = nullptr;
}

}  // namespace win

namespace headless {

void Pump() {
    if (!Started()) return;
    MSG msg;
    for (int n = 0; n < kPumpLimit && FetchMessage(&msg, HWND(), 0, 0, true, false); ++n) {
        // A modal dialog gets the message before the test's filter, and a message either one takes
        // is neither translated nor dispatched.
        if (ModalDialogMessage(&msg)) continue;
        if (auto filter = H().filter; filter && *filter && (*filter)(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (Sys().host) Sys().host->Present();
}

// With deadlines at +30 and +80, Run(100) pumps at +0, +30, +80 and +100, whereas Stall(100) pumps
// once at +100 with both overdue.
void Run(int milliseconds) {
    if (!H().running || milliseconds < 0) return;
    uint64_t end = H().now + uint64_t(milliseconds);
    Pump();
    for (;;) {
        uint64_t next = NextDeadline();
        if (next > end || !H().running) break;
        // A deadline may already lie in the past, and the clock must not run backwards.
        H().now = std::max(H().now, next);
        Pump();
    }
    // A dispatched message may have stopped the host, so the clock is then left alone.
    if (!H().running) return;
    H().now = end;
    Pump();
}

void Stall(int milliseconds) {
    if (!H().running || milliseconds < 0) return;
    H().now += uint64_t(milliseconds);
    Pump();
}

unsigned long long NowMs() { return H().now; }

void SetIdleHandler(std::function<bool()> handler) {
    H().idle = std::make_shared<std::function<bool()>>(std::move(handler));
}

void SetPumpFilter(std::function<bool(MSG*)> filter) {
    H().filter = std::make_shared<std::function<bool(MSG*)>>(std::move(filter));
}

void MouseMove(HWND topLevel, int x, int y) {
    DeliverMouse(topLevel, WM_MOUSEMOVE, x, y, H().buttons);
    Pump();
}

void MouseDown(HWND topLevel, int x, int y, Button button) {
    H().buttons |= ButtonFlag(button);
    DeliverMouse(topLevel, button == Left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, x, y, H().buttons);
    Pump();
}

void MouseUp(HWND topLevel, int x, int y, Button button) {
    // Cleared before delivery, so the release message no longer reports its own button as held;
    // MouseDown sets its bit first for the same reason.
    H().buttons &= ~ButtonFlag(button);
    DeliverMouse(topLevel, button == Left ? WM_LBUTTONUP : WM_RBUTTONUP, x, y, H().buttons);
    Pump();
}

void Click(HWND topLevel, int x, int y) {
    MouseDown(topLevel, x, y);
    MouseUp(topLevel, x, y);
}

void Wheel(HWND topLevel, int x, int y, int notches) {
    // The delta travels in 16 bits: many notches arrive as several wheel messages.
    constexpr int kMaxNotchesPerMessage = 200;
    // 450 notches go out as 200, 200 and 50; zero notches still send one message.
    do {
        int n = std::clamp(notches, -kMaxNotchesPerMessage, kMaxNotchesPerMessage);
        notches -= n;
        DeliverMouse(topLevel, WM_MOUSEWHEEL, x, y, MAKEWPARAM(int(H().buttons), n * WHEEL_DELTA));
        Pump();
    } while (notches != 0);
}

void KeyDown(HWND topLevel, WORD virtualKey, int modifiers, char character) {
    SetModifiers(modifiers);
    DeliverKey(topLevel, virtualKey, true, character);
    Pump();
}

void KeyUp(HWND topLevel, WORD virtualKey, int modifiers) {
    SetModifiers(modifiers);
    DeliverKey(topLevel, virtualKey, false, 0);
    Pump();
}

void Key(HWND topLevel, WORD virtualKey, int modifiers, char character) {
    KeyDown(topLevel, virtualKey, modifiers, character);
    KeyUp(topLevel, virtualKey, modifiers);
    // KeyDown and KeyUp leave their modifiers set, so a complete key press resets them here.
    SetModifiers(0);
}

void RequestClose(HWND topLevel) {
    DeliverClose(topLevel);
    Pump();
}

// An unknown window, or one without a framebuffer, yields a shared empty surface; otherwise the
// reference points into the window's own framebuffer.
const Surface& Framebuffer(HWND topLevel) {
    static const Surface empty;
    Window* w = Find(topLevel);
    return w && w->framebuffer ? *w->framebuffer : empty;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> result;
    for (HWND top : Sys().topLevels) {
        Window* w = Find(top);
        if (w && !w->destroying) result.push_back(top);
    }
    return result;
}

}  // namespace headless
