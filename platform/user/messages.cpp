// The message queue and loop: posted and sent messages, synthesized paints and timers,
// keyboard translation, accelerators and default processing.
#include <algorithm>
#include <csignal>
#include <cstring>

#include <poll.h>

#include "platform/user/host_interface.h"
#include "platform/user/window_resources.h"
#include "platform/user/window_system.h"

using namespace win;

namespace {

constexpr LPARAM kAltBit = LPARAM(1) << 29;

// A range of 0 to 0 means no filter.
bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool ForFilter(HWND target, HWND filter) { return !filter || IsInSubtree(target, filter); }

// Searches depth first, a parent before its children, so a child paints over what its parent drew.
// A hidden or dying window excludes its whole subtree.
Window* FirstToPaint(HWND handle, HWND filter) {
    Window* w = Find(handle);
    if (!w || !w->Visible() || w->destroying) return nullptr;
    if (w->invalid && ForFilter(handle, filter)) return w;
    for (HWND child : w->children) {
        if (Window* found = FirstToPaint(child, filter)) return found;
    }
    return nullptr;
}

// Picks the timer that has waited longest; on a tie the earlier list entry wins. The result points
// into the timer list, so it must be used before the list changes.
Timer* DueTimer(uint64_t now, HWND filter) {
    Timer* best = nullptr;
    for (Timer& t : Sys().timers) {
        if (t.due > now) continue;
        if (filter && !IsInSubtree(t.window, filter)) continue;
        if (!best || t.due < best->due) best = &t;
    }
    return best;
}

// Without timers this is kNoDeadline, so the host waits for input alone.
uint64_t NextTimerDeadline() {
    uint64_t next = kNoDeadline;
    for (const Timer& t : Sys().timers) next = std::min(next, t.due);
    return next;
}

MSG Make(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = DWORD(NowMs());
    return m;
}

// The character a key typed travels in bits 16-23 of its lParam (our hosts have no scan codes).
char TypedCharacter(const MSG& msg) { return char((msg.lParam >> 16) & 0xFF); }

// How often a watched descriptor is looked at when the host cannot wait on it: a clock tick.
constexpr uint64_t kWatchLookMs = 20;

// A watched descriptor with data to read becomes its message, once; true when it did.
bool TakeReadableWatch(State& s) {
    if (s.watchFd < 0) return false;
    pollfd readable{s.watchFd, POLLIN, 0};
    if (poll(&readable, 1, 0) <= 0) return false;
    const HWND window = s.watchWindow;
    const UINT message = s.watchMessage;
    WatchReadable(-1, HWND(), 0);
    return PostMessageA(window, message, 0, 0) != FALSE;
}

}  // namespace

namespace win {

bool FetchMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool quitToo) {
    State& s = Sys();
    for (;;) {
        for (auto it = s.posted.begin(); it != s.posted.end();) {
            if (it->hwnd && !Find(it->hwnd)) {
                it = s.posted.erase(it);
                continue;
            }
            if (ForFilter(it->hwnd, filter) && InRange(it->message, first, last)) {
                *msg = *it;
                if (remove) s.posted.erase(it);
                return true;
            }
            ++it;
        }
        if (quitToo && s.quitPending) {
            *msg = Make(HWND(), WM_QUIT, WPARAM(s.quitCode), 0);
            if (remove) s.quitPending = false;
            return true;
        }
        // One input event at a time, each handled before the next is turned into messages
        // (a key may move the focus the next key goes to); the display itself is read once
        // per pass of the loop, a pass ending when the queue runs dry.
        const bool readDisplay = !s.inputPolled;
        s.inputPolled = true;
        if (readDisplay && TakeReadableWatch(s)) continue;
        if (!s.host || !s.host->PollInput(readDisplay)) break;
    }
    if (s.invalidWindows > 0 && InRange(WM_PAINT, first, last)) {
        std::vector<HWND> tops = s.topLevels;
        for (HWND top : tops) {
            if (Window* w = FirstToPaint(top, filter)) {
                *msg = Make(w->handle, WM_PAINT, 0, 0);
                return true;
            }
        }
    }
    if (!s.timers.empty() && InRange(WM_TIMER, first, last)) {
        uint64_t now = NowMs();
        if (Timer* t = DueTimer(now, filter)) {
            *msg = Make(t->window, WM_TIMER, t->id, LPARAM(t->callback));
            if (remove) {
                // Absolute deadlines keep the cadence; after a stall the next one is a full period away.
                t->due += t->period;
                if (t->due <= now) t->due = now + t->period;
            }
            return true;
        }
    }
    s.inputPolled = false;
    return false;
}

}  // namespace win

// Calls the window procedure directly, past the queue, so the handler has finished on return. A
// dead window or one without a procedure answers 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w || !w->proc) return 0;
    return w->proc(window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Started()) return FALSE;
    if (window && !Find(window)) return FALSE;
    Sys().posted.push_back(Make(window, message, wParam, lParam));
    return TRUE;
}

// Sets a flag instead of queueing, so posted messages that match the filter are still delivered
// first. A second call before delivery replaces the exit code.
void PostQuitMessage(int exitCode) {
    Sys().quitPending = true;
    Sys().quitCode = exitCode;
}

namespace {
// Only these two may be touched in a signal handler.
volatile std::sig_atomic_t signalledQuit = 0;
volatile std::sig_atomic_t signalledQuitCode = 0;
}  // namespace

void PostQuitMessageFromSignal(int exitCode) {
    signalledQuitCode = exitCode;
    signalledQuit = 1;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last) {
    if (!msg || !Started()) return -1;
    State& s = Sys();
    for (;;) {
        if (signalledQuit) {
            signalledQuit = 0;
            PostQuitMessage(signalledQuitCode);
        }
        if (FetchMessage(msg, window, first, last, true, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
        if (s.wakeModalLoop) {
            // Lets a modal loop see that its dialog ended while it was waiting for input.
            s.wakeModalLoop = false;
            *msg = Make(HWND(), WM_NULL, 0, 0);
            return TRUE;
        }
        s.host->Present();
        uint64_t deadline = NextTimerDeadline();
        // A host that cannot wait on the watched descriptor: it is looked at a tick later.
        if (s.watchFd >= 0 && !s.watchedByHost) deadline = std::min(deadline, NowMs() + kWatchLookMs);
        if (!s.host->WaitForInput(deadline)) PostQuitMessage(kIdleQuitCode);
        if (!s.host) return -1;
    }
}

void WatchReadable(int fd, HWND window, UINT message) {
    if (!Started()) return;
    State& s = Sys();
    s.watchFd = fd < 0 ? -1 : fd;
    s.watchWindow = window;
    s.watchMessage = message;
    s.watchedByHost = s.host && s.host->WatchReadable(s.watchFd) && s.watchFd >= 0;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
    if (!msg || !Started()) return FALSE;
    // Does not wait, and unlike GetMessageA returns TRUE for WM_QUIT too, so the caller has to
    // look at the message itself.
    return FetchMessage(msg, window, first, last, (remove & PM_REMOVE) != 0, true) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    char c = TypedCharacter(*msg);
    // Keys that type nothing, such as arrows, post no character message.
    if (!c) return FALSE;
    UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    return PostMessageA(msg->hwnd, charMessage, WPARAM(static_cast<unsigned char>(c)), msg->lParam);
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a callback of a live timer is called, never a pointer from a forged message.
        for (const Timer& t : Sys().timers) {
            if (t.window == msg->hwnd && t.id == msg->wParam && LPARAM(t.callback) == msg->lParam) {
                // Copied first, because the callback may remove its own timer and change the list;
                // the loop stops right after the call for the same reason.
                TIMERPROC callback = t.callback;
                callback(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
                break;
            }
        }
        return 0;
    }
    Window* w = Find(msg->hwnd);
    if (!w) return 0;
    if (msg->message != WM_PAINT) return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    unsigned before = w->paintsBegun;
    LRESULT result = SendMessageA(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
    // A window procedure that ignores a paint would otherwise be asked again forever.
    if (Window* after = Find(msg->hwnd); after && after->paintsBegun == before) Validate(after);
    return result;
}

int TranslateAcceleratorA(HWND window, HACCEL table, MSG* msg) {
    // Only messages addressed to this very window count, not those for its children.
    if (!msg || !window || msg->hwnd != window || !Find(window)) return 0;
    const std::vector<ACCEL>* entries = AcceleratorEntries(table);
    if (!entries) return 0;
    bool keyMessage = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMessage = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyMessage && !charMessage) return 0;
    // Alt comes from the message itself, Shift and Ctrl from the current modifier state.
    bool alt = (msg->lParam & kAltBit) != 0;
    int mods = Sys().modifiers;
    for (const ACCEL& a : *entries) {
        bool wantsAlt = (a.fVirt & FALT) != 0;
        if (wantsAlt != alt) continue;
        bool match;
        if (a.fVirt & FVIRTKEY) {
            // Shift and Ctrl must match exactly, so an entry for Ctrl+S ignores Ctrl+Shift+S.
            // Character entries compare only the character, whose case already reflects Shift.
            match = keyMessage && msg->wParam == a.key &&
                    bool(a.fVirt & FSHIFT) == bool(mods & kShiftDown) &&
                    bool(a.fVirt & FCONTROL) == bool(mods & kCtrlDown);
        } else {
            match = charMessage && msg->wParam == a.key;
        }
        if (!match) continue;
        // The 1 in the high word marks the command as coming from an accelerator.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_ERASEBKGND: {
            HBRUSH background = w->windowClass ? w->windowClass->background : HBRUSH();
            // Zero tells the sender that the background was not erased.
            if (!background) return 0;
            RECT client{0, 0, w->clientWidth, w->clientHeight};
            HDC dc = HDC(uint32_t(wParam));
            // Small values are not brush handles but a system colour index plus one, so 6 selects
            // colour 5. The temporary brush made for it is deleted again.
            if (background.value > 0 && background.value <= 32) {
                HBRUSH brush = CreateSolidBrush(SystemColour(int(background.value) - 1));
                FillRect(dc, &client, brush);
                DeleteObject(brush);
            } else {
                FillRect(dc, &client, background);
            }
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Begins and ends a paint without drawing, which validates the window.
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (!w->IsChild() && Sys().host) Sys().host->WindowTextChanged(window);
            return TRUE;
        case WM_GETTEXT: {
            int size = int(wParam);
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || size <= 0) return 0;
            // The size includes the terminator: 10 characters into a buffer of 8 copy 7 and return
            // 7.
            int n = std::min(int(w->text.size()), size - 1);
            std::memcpy(buffer, w->text.data(), size_t(n));
            buffer[n] = 0;
            return n;
        }
        case WM_KEYDOWN:
            // A Tab that no window used moves the keyboard through its top-level window.
            if (Window* top = TopOf(w); top && wParam == VK_TAB) {
                MoveFocusToNextTabStop(top->handle, (Sys().modifiers & kShiftDown) != 0);
            }
            return 0;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & kAltBit)) {
                // Alt+F4 closes the top-level window even when a child has the focus, by way of
                // WM_SYSCOMMAND and WM_CLOSE, so a window can intercept either.
                if (Window* top = TopOf(w)) SendMessageA(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSCOMMAND:
            if (w->IsChild()) return SendMessageA(w->parent, message, wParam, lParam);
            // The low four bits of the command are reserved for the system and are masked off
            // before comparing.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_ACTIVATE:
            // Keeps a focus that is already on this window or one of its descendants.
            if (LOWORD(wParam) != WA_INACTIVE && !IsInSubtree(Sys().focus, window)) SetFocus(window);
            return 0;
        case WM_MOUSEWHEEL:
            // An unused wheel message climbs from parent to parent until a window handles it or
            // the top-level window is reached.
            if (w->IsChild()) return SendMessageA(w->parent, message, wParam, lParam);
            return 0;
        default:
            return 0;
    }
}
