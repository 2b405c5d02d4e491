// Focus, capture, activation, and the routing of a host's mouse and keyboard input.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/user/window_system.h"

using namespace win;

namespace {

constexpr uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

struct LastClick {
    HWND window;
    POINT screen;
    uint64_t time = 0;
    bool armed = false;
};

// A second press soon after and near the first, on a window whose class asks for double
// clicks, is a double click; a third press starts over.
UINT ClickMessage(Window* target, POINT screen) {
    // One record serves all windows, so a press on another window replaces it and breaks the pair.
    static LastClick last;
    uint64_t now = NowMs();
    bool wants = target->windowClass && (target->windowClass->style & CS_DBLCLKS);
    // Both limits are inclusive: after a press at 1000 ms, one at 1500 ms still pairs and one at
    // 1501 ms does not; 4 pixels of movement pass, 5 do not.
    bool second = last.armed && last.window == target->handle && now - last.time <= kDoubleClickMs &&
                  std::abs(screen.x - last.screen.x) <= kDoubleClickSlop &&
                  std::abs(screen.y - last.screen.y) <= kDoubleClickSlop;
    if (wants && second) {
        last.armed = false;
        return WM_LBUTTONDBLCLK;
    }
    last = LastClick{target->handle, screen, now, true};
    return WM_LBUTTONDOWN;
}

// Searches children from last to first, so the last one wins where siblings overlap, and recurses
// with the point made relative to the child: (30, 25) in a child at (20, 10) becomes (10, 15).
// With no hit, the window itself is the answer. Disabled children are still found; DeliverMouse
// then drops the input instead of passing it to what lies behind.
Window* ChildAt(Window* w, POINT p) {
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* child = Find(*it);
        if (!child || !child->Visible() || child->destroying || !Contains(child->rect, p)) continue;
        if (child->control && child->control->TransparentToMouse()) continue;
        return ChildAt(child, POINT{p.x - child->rect.left, p.y - child->rect.top});
    }
    return w;
}

}  // namespace

// Returns the window that had the focus before the call, or null if the request is refused. A null
// argument takes the focus away from any window.
HWND SetFocus(HWND window) {
    State& s = Sys();
    HWND original = Find(s.focus) ? s.focus : HWND();
    Window* w = Find(window);
    if (window && (!w || w->destroying || !EnabledForInput(w))) return HWND();
    if (window == original) return original;
    if (w) {
        Window* top = TopOf(w);
        if (top && s.active != top->handle && top->Enabled()) Activate(top->handle);
    }
    // Activation may already have moved the focus (to the top-level window itself).
    HWND previous = Find(s.focus) ? s.focus : HWND();
    // The handlers run by Activate may have focused this window already or destroyed it.
    if (window == previous || (window && !Find(window))) return original;
    // Stored before the messages go out, so handlers that call GetFocus see the new window. If the
    // WM_KILLFOCUS handler moves the focus on, WM_SETFOCUS is skipped here.
    s.focus = window;
    if (Find(previous)) SendMessageA(previous, WM_KILLFOCUS, WPARAM(window.value), 0);
    if (window && s.focus == window) SendMessageA(window, WM_SETFOCUS, WPARAM(previous.value), 0);
    return original;
}

HWND GetFocus() { return Find(Sys().focus) ? Sys().focus : HWND(); }

HWND SetCapture(HWND window) {
    State& s = Sys();
    HWND previous = Find(s.capture) ? s.capture : HWND();
    // An invalid window leaves the present capture in place.
    if (!Find(window)) return previous;
    s.capture = window;
    if (previous && previous != window) SendMessageA(previous, WM_CAPTURECHANGED, 0, LPARAM(window.value));
    return previous;
}

BOOL ReleaseCapture() {
    State& s = Sys();
    HWND previous = s.capture;
    // Cleared before the notification, so the handler finds no capture and may take a new one.
    s.capture = HWND();
    if (Find(previous)) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return Find(Sys().capture) ? Sys().capture : HWND(); }

namespace win {

// Tells the old window, then the new one, then the host. Each step checks that topLevel is still
// active, since a handler may activate another window, whose own call then does the rest.
void Activate(HWND topLevel) {
    State& s = Sys();
    Window* w = Find(topLevel);
    if (!w || w->IsChild() || w->destroying || s.active == topLevel) return;
    HWND previous = Find(s.active) ? s.active : HWND();
    s.active = topLevel;
    if (previous) SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, LPARAM(topLevel.value));
    if (s.active == topLevel) SendMessageA(topLevel, WM_ACTIVATE, WA_ACTIVE, LPARAM(previous.value));
    if (s.active == topLevel && s.host) s.host->WindowActivated(topLevel);
}

HWND NextTabStop(HWND container, HWND from, bool backwards) {
    Window* c = Find(container);
    if (!c) return HWND();
    std::vector<HWND> stops;
    for (HWND child : c->children) {
        Window* w = Find(child);
        if (w && (w->style & WS_TABSTOP) && w->Visible() && w->Enabled() && !w->destroying) stops.push_back(child);
    }
    if (stops.empty()) return HWND();
    auto it = std::find(stops.begin(), stops.end(), from);
    // A start that is not a stop, such as null or a window deeper down, gives the first stop, or
    // the last when going backwards.
    if (it == stops.end()) return backwards ? stops.back() : stops.front();
    size_t index = size_t(it - stops.begin());
    size_t n = stops.size();
    // Wraps at both ends: with three stops, backwards from 0 is (0 + 3 - 1) % 3 = 2. Adding n
    // first keeps the unsigned index from going below zero.
    return stops[backwards ? (index + n - 1) % n : (index + 1) % n];
}

void MoveFocusToNextTabStop(HWND container, bool backwards) {
    if (HWND next = NextTabStop(container, GetFocus(), backwards)) SetFocus(next);
}

void CancelMouseTracking() {
    if (Find(Sys().capture)) ReleaseCapture();
    // Also clears a handle whose window is gone, or a capture taken again during the notification.
    Sys().capture = HWND();
}

void SetModifiers(int modifiers) { Sys().modifiers = modifiers; }

namespace {

// A host's device pixel position as the logical pixel that holds it.
int ToLogical(int device) {
    const int scale = gdi::DeviceScale();
    // Rounds towards minus infinity: at scale 2, device -1 and -2 give -1 and -3 gives -2. Plain
    // division would put -1 into pixel 0.
    return device >= 0 ? device / scale : -((-device + scale - 1) / scale);
}

}  // namespace

void DeliverMouse(HWND topLevel, UINT message, int deviceX, int deviceY, WPARAM wParam) {
    State& s = Sys();
    Window* top = Find(topLevel);
    if (!top || top->IsChild()) return;
    const int x = ToLogical(deviceX), y = ToLogical(deviceY);
    POINT screenOrigin = ClientOriginOnScreen(top);
    POINT screen{screenOrigin.x + x, screenOrigin.y + y};
    Window* target;
    Window* captured = Find(s.capture);
    // A captured window gets the mouse even outside its area, but the wheel goes to the window
    // under the pointer.
    if (captured && message != WM_MOUSEWHEEL) {
        target = captured;
    } else {
        target = ChildAt(top, POINT{x, y});
    }
    if (!EnabledForInput(target)) return;
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        Window* targetTop = TopOf(target);
        if (targetTop && targetTop->Enabled()) Activate(targetTop->handle);
    }
    if (message == WM_LBUTTONDOWN) message = ClickMessage(target, screen);
    MSG m;
    m.hwnd = target->handle;
    m.message = message;
    m.wParam = wParam;
    if (message == WM_MOUSEWHEEL) {
        // The wheel carries screen coordinates; other messages use the target's client area, and
        // can be negative during capture.
        m.lParam = MAKELPARAM(screen.x, screen.y);
    } else {
        POINT origin = ClientOriginOnScreen(target);
        m.lParam = MAKELPARAM(screen.x - origin.x, screen.y - origin.y);
    }
    m.time = DWORD(NowMs());
    m.pt = screen;
    s.posted.push_back(m);
}

void DeliverKey(HWND topLevel, WORD virtualKey, bool down, char character) {
    State& s = Sys();
    Window* top = Find(topLevel);
    if (!top || top->IsChild()) return;
    Window* target = IsInSubtree(s.focus, topLevel) ? Find(s.focus) : top;
    if (!EnabledForInput(target)) return;
    // The Alt key counts as held during its own press and release.
    bool alt = (s.modifiers & kAltDown) != 0 || virtualKey == VK_MENU;
    MSG m;
    m.hwnd = target->handle;
    m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = virtualKey;
    // The low bits hold a repeat count of 1, and bits 16-23 the character: 'A' (0x41) gives
    // 0x00410001, with Alt 0x20410001. The unsigned cast keeps characters above 0x7F from spilling
    // into the higher bits.
    uint32_t lp = 1u | (uint32_t(static_cast<unsigned char>(character)) << 16);
    if (alt) lp |= 1u << 29;
    if (!down) lp |= 3u << 30;
    m.lParam = LPARAM(int32_t(lp));
    m.time = DWORD(NowMs());
    s.posted.push_back(m);
}

void DeliverClose(HWND topLevel) {
    Window* top = Find(topLevel);
    // A top-level window disabled by a modal dialog ignores the request to close.
    if (!top || top->IsChild() || !top->Enabled()) return;
    PostMessageA(topLevel, WM_CLOSE, 0, 0);
}

}  // namespace win
