/*
 * Takes readings of the running program for long-running tests: live object counts, resident
 * memory, and whether flight values and controls are still in order. Everything is read from the
 * global demoApp, the window system and the process itself, and nothing is changed. The two state
 * checks return a text that is empty when all is well, so the caller decides how to report a
 * problem. Counts are meant to be taken twice and compared, with Describe giving the readable
 * form.
 */
#include "invariants.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/DemoApp.h"
#include "platform/user/window_system.h"
#include "support/app_fixture.h"
#include "support/object_counts.h"

namespace reliability {

LiveCounts CountLive() {
    LiveCounts counts;
    counts.gdi = gdi::LiveObjects();
    counts.windows = win::Sys().windows.size();
    counts.timers = win::Sys().timers.size();
    return counts;
}

std::string Describe(const LiveCounts& c) {
    // The leading :: is needed, because an unqualified call would find this namespace's own
    // Describe and stop there.
    return ::Describe(c.gdi) + ", windows " + std::to_string(c.windows) + ", timers " + std::to_string(c.timers);
}

bool operator==(const LiveCounts& a, const LiveCounts& b) {
    // Compares field by field, so a count added to the struct has to be added here too or its
    // growth goes unnoticed.
    return a.gdi.contexts == b.gdi.contexts && a.gdi.pens == b.gdi.pens &&
           a.gdi.brushes == b.gdi.brushes && a.gdi.fonts == b.gdi.fonts &&
           a.gdi.bitmaps == b.gdi.bitmaps && a.gdi.regions == b.gdi.regions &&
           a.windows == b.windows && a.timers == b.timers;
}

long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    // The first two numbers are the total and resident sizes in pages, so the first is read only
    // to reach the second. Gives -1 when the file cannot be read.
    if (!(statm >> size >> resident)) return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

std::string FlightOutOfLimits() {
    struct Limit {
        const char* name;
        float value;
        float low;
        float high;
    };
    const FlightState& f = demoApp.flight;
    const Limit limits[] = {
        {"airspeed", f.airspeed, 0.0f, 780.0f},
        {"altitude", f.altitude, 0.0f, 55000.0f},
        {"acceleration", f.acceleration, -20.0f, 20.0f},
        {"vertical speed", f.verticalSpeed, -30000.0f, 30000.0f},
    };
    std::string problems;
    for (const Limit& l : limits) {
        // A NaN compares false with both limits and would pass as in range, so finiteness is
        // tested as well. The limits themselves are allowed.
        if (!std::isfinite(l.value) || l.value < l.low || l.value > l.high) {
            char text[128];
            std::snprintf(text, sizeof text, "%s %g outside %g..%g; ", l.name, double(l.value),
                          double(l.low), double(l.high));
            problems += text;
        }
    }
    return problems;
}

namespace {

// The acceleration readout as a person reads it: multiples of 0.2 with one decimal, the
// point kept and a zero after it dropped ("5.", "19.8", "-0.4").
std::string AccelerationText(float acceleration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(acceleration));
    std::string digits = text;
    if (digits.size() >= 2 && digits.back() == '0') digits.pop_back();
    return digits + " kts/sec";
}

}  // namespace

// Returns the first mismatch it meets, unlike FlightOutOfLimits, which lists them all.
std::string ControlsOutOfStep() {
    const DemoApp& a = demoApp;
    const FlightState& f = a.flight;
    char text[256];
    for (int i = 0; i < 4; ++i) {
        const int position = GetScrollPos(a.scrollBars[i], SB_CTL);
        if (position < 0 || position > f.scrollRange) {
            std::snprintf(text, sizeof text, "scroll bar %d at %d, outside 0..%d; ", i, position, f.scrollRange);
            return text;
        }
    }
    // 0.2 has no exact binary form, so the value is scaled by five and compared with the nearest
    // whole number: 19.8 gives almost exactly 99 and passes, 19.9 gives 99.5 and fails.
    const double fifths = double(f.acceleration) * 5.0;
    if (std::fabs(fifths - std::nearbyint(fifths)) > 1e-3) {
        std::snprintf(text, sizeof text, "acceleration %.9g is not a multiple of 0.2; ", double(f.acceleration));
        return text;
    }
    const std::string acceleration = appfixture::WindowText(a.readouts[0]);
    if (acceleration != AccelerationText(f.acceleration)) {
        std::snprintf(text, sizeof text, "acceleration readout \"%s\" for %.9g; ", acceleration.c_str(),
                      double(f.acceleration));
        return text;
    }
    char expected[32];
    // The conversion to int cuts towards zero, so -1250.7 is expected to read "-1250 fpm".
    std::snprintf(expected, sizeof expected, "%d fpm", int(f.verticalSpeed));
    const std::string verticalSpeed = appfixture::WindowText(a.readouts[2]);
    if (verticalSpeed != expected) {
        std::snprintf(text, sizeof text, "vertical speed readout \"%s\" for %.9g; ", verticalSpeed.c_str(),
                      double(f.verticalSpeed));
        return text;
    }
    return "";
}

}  // namespace reliability
