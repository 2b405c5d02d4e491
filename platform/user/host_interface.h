#pragma once
// What the window services need from a host: a clock, a way to wait for input, and a place
// to show top-level windows.
#include <cstdint>

#include "platform/handles.h"

namespace win {

constexpr uint64_t kNoDeadline = UINT64_MAX;
// Modifier keys as a host reports them.
constexpr int kShiftDown = 1, kCtrlDown = 2, kAltDown = 4;
// The exit code of the WM_QUIT that a loop receives when its host says nothing can arrive.
constexpr int kIdleQuitCode = -1;

class Host {
public:
    virtual ~Host() = default;
    virtual uint64_t NowMs() = 0;
    // Turns the next pending host event into window messages; true if it found one. Reads the
    // display for new events first only when `readDisplay` (once per pass of the message loop).
    virtual bool PollInput(bool readDisplay) = 0;
    // Blocks until an event may be pending or the deadline passes. False: nothing can ever
    // arrive, so the loop should end.
    virtual bool WaitForInput(uint64_t deadlineMs) = 0;
    // WaitForInput also ends when `fd` has data to read (-1: no longer). False when this host
    // cannot wait on it: the loop then looks at it once a tick.
    virtual bool WatchReadable(int /*fd*/) { return false; }
    // Shows what changed in the top-level windows' framebuffers.
    virtual void Present() = 0;
    virtual void WindowShown(HWND /*topLevel*/, bool /*visible*/) {}
    virtual void WindowMoved(HWND /*topLevel*/) {}
    virtual void WindowTextChanged(HWND /*topLevel*/) {}
    virtual void WindowDestroyed(HWND /*topLevel*/) {}
    // The window system made this top-level window the active one; the display should give
    // it the keyboard too.
    virtual void WindowActivated(HWND /*topLevel*/) {}
};

// Installs the host (null removes it); the window state is reset either way.
void InstallHost(Host* host);

}  // namespace win
