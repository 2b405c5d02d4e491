#pragma once
// The whole program started in the headless host, driven as a person would drive it.
// The application object is global and configures its tapes once, so a process holds
// one session: CTest runs every test of this folder as its own process.
#include <string>

#include "platform/gdi.h"
#include "platform/user.h"

namespace reliability {

// Starts the headless host and the program (WinMain's start-up), with the program's
// accelerator table applied to every dispatched message, as WinMain's loop does.
// False (with a reason) when start-up fails.
bool StartProgram(std::string* error);
// Closes the main window as the window manager's close box does and pumps the teardown.
// False when the main window survives the request.
bool CloseProgram();
// Stops the host; whatever was left goes with it.
void StopHost();

// WM_TIMER messages dispatched to the main window so far.
unsigned long long ClockTicks();

HWND MainWindow();
// The innermost open modal dialog (the About box), or null.
HWND OpenDialog();

// The client-area point in the middle of a child window of the main window.
POINT CentreOf(HWND child);
// A click in the middle of a child control of the main window.
void ClickControl(HWND child);

// Counts that must not grow while the program runs.
struct LiveCounts {
    gdi::ObjectCounts gdi;
    size_t windows = 0;
    size_t timers = 0;
};
LiveCounts CountLive();
std::string Describe(const LiveCounts& counts);
bool operator==(const LiveCounts& a, const LiveCounts& b);

// Resident memory of this process in bytes (from /proc/self/statm).
long long ResidentBytes();

// Empty when every flight value lies within its limits, else what is wrong.
std::string FlightOutOfLimits();
// Empty when the controls agree with the flight: every thumb inside 0..200, the
// acceleration a multiple of 0.2 (all that the bar and the presets can set), and the two
// visible readouts showing the current acceleration and vertical speed (which the clock
// never changes). Else what is wrong.
std::string ControlsOutOfStep();

}  // namespace reliability
