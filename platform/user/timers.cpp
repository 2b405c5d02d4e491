// Window timers: WM_TIMER is synthesized by the message loop when a deadline has passed.
#include <algorithm>

#include "platform/user/window_system.h"

using namespace win;

namespace {

constexpr UINT kMinimumPeriodMs = 10;

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC callback) {
    if (!Started()) return 0;
    State& s = Sys();
    if (window && !Find(window)) return 0;
    if (window && Find(window)->destroying) return 0;
    if (!window) {
        // Without a window the caller's id is ignored and a fresh one is returned, so such a call
        // adds a timer and does not restart one.
        id = ++s.nextThreadTimerId;
    } else if (id == 0) {
        return 0;
    }
    // A period of 0 or 1 becomes 10 ms, which keeps a timer from being due again at once.
    UINT period = std::max(periodMs, kMinimumPeriodMs);
    uint64_t due = NowMs() + period;
    // Setting an existing window and id pair restarts that timer with the new period and callback,
    // so KillTimer has a single entry to remove.
    for (Timer& t : s.timers) {
        if (t.window == window && t.id == id) {
            t.period = period;
            t.due = due;
            t.callback = callback;
            return id;
        }
    }
    s.timers.push_back(Timer{window, id, period, due, callback});
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto& timers = Sys().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

uint64_t GetTickCount64() { return NowMs(); }
