#pragma once
// Hosts turn top-level windows into something a person or a test can see and touch.
// Exactly one host is active; start it before creating the first window.
#include <functional>
#include <string>

#include "platform/gdi.h"
#include "platform/user.h"
#include "platform/user/host_interface.h"

namespace host {

// A real window per top-level window: our own on Wayland where WAYLAND_DISPLAY is set (or
// SDL_VIDEODRIVER=wayland), SDL2's on the X display otherwise or where Wayland cannot be
// opened. False (with a reason) when no display can be opened.
bool StartDisplay(std::string* error);
// The display's own whole scale once StartDisplay has connected (a Wayland output's), else 1.
int DisplayScale();
// Windows in memory, a virtual clock and injected input: for tests and the snapshot tool.
void StartHeadless();
// The browser build: the windows composited into the page's canvas. With `frozenAfterTicks`
// >= 0 the clock is virtual: that many timer deadlines pass at once before the first
// present, then time stands still (for pictures that can be compared).
constexpr long kRealTimeClock = -1;
void StartWeb(long frozenAfterTicks = kRealTimeClock);
// Destroys any window left and releases the host.
void Stop();

}  // namespace host

// Driving the headless host. Coordinates are client coordinates of the given top-level window,
// in device pixels (N per logical pixel at device scale N), as a real host reports them.
namespace headless {

// Dispatches every pending message (posted, paints, timers already due) until the queue is idle.
void Pump();
// Moves the virtual clock forward in small steps, delivering every timer period that falls
// due on the way (as a responsive program would see them), pumping after each step.
void Run(int milliseconds);
// Moves the virtual clock forward in one jump, as if the program had stalled.
void Stall(int milliseconds);
unsigned long long NowMs();

// Called when GetMessageA would block (a modal loop, or WinMain's loop, has nothing to do).
// Return true after making progress (input injected, time moved); false makes GetMessageA
// post WM_QUIT to end the loop. Without a handler, an idle GetMessageA ends the loop too.
void SetIdleHandler(std::function<bool()> handler);
// The exit code of the WM_QUIT that an idle loop without progress receives.
constexpr int kIdleQuitCode = win::kIdleQuitCode;
// Offered every message that Pump is about to dispatch, before TranslateMessage; true means
// the filter handled it (e.g. a test's TranslateAcceleratorA, as the program's loop does).
void SetPumpFilter(std::function<bool(MSG*)> filter);

enum Button { Left, Right };
void MouseMove(HWND topLevel, int x, int y);
void MouseDown(HWND topLevel, int x, int y, Button button = Left);
void MouseUp(HWND topLevel, int x, int y, Button button = Left);
void Click(HWND topLevel, int x, int y);  // down and up, pumping after each
void Wheel(HWND topLevel, int x, int y, int notches);  // positive: away from the user (up)
// Modifier flags for keys.
constexpr int kShift = win::kShiftDown, kCtrl = win::kCtrlDown, kAlt = win::kAltDown;
// A key press as the keyboard produces it: key-down (with the character it types, if any,
// e.g. '?' for Shift+VK_OEM_2), then key-up; pumping after each.
void KeyDown(HWND topLevel, WORD virtualKey, int modifiers = 0, char character = 0);
void KeyUp(HWND topLevel, WORD virtualKey, int modifiers = 0);
void Key(HWND topLevel, WORD virtualKey, int modifiers = 0, char character = 0);
// A close request from the window manager (the close box).
void RequestClose(HWND topLevel);

// The composed client-area pixels of a top-level window, at device scale.
const Surface& Framebuffer(HWND topLevel);
// The top-level windows that are open, oldest first (a modal dialog comes after its owner).
std::vector<HWND> TopLevelWindows();

}  // namespace headless
