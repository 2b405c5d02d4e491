#pragma once
// What must hold while the program runs in the headless host (support/app_fixture.h
// starts and drives it): counts that must not grow, values within their limits.
#include <string>

#include "platform/gdi.h"
#include "platform/user.h"

namespace reliability {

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
