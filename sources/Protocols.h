#pragma once
// The two wire formats, parsed with bounds. Every input gets one of four answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sources/FlightFeed.h"

namespace sources {

// One moment of a flight as a source reports it.
struct Sample {
    double time = 0;               // seconds on the source's own clock
    bool hasTime = true;           // false: the source sent none (use the arrival time)
    float airspeed = 0;            // knots
    float altitude = 0;            // feet
    float verticalSpeed = 0;       // feet per minute
    bool hasAcceleration = false;  // recordings of this program carry what the tapes showed
    float acceleration = 0;        // knots per second
};

enum class Parsed {
    Sample,     // *sample holds it
    NoDataYet,  // a simulator that has not started (time 0): neither shown nor counted
    Ignored,    // a comment or an empty line
    Malformed,  // dropped and counted
};

// The longest line or packet accepted; anything longer is malformed.
constexpr size_t kMaxLineLength = 512;
constexpr size_t kMaxPacketLength = 5 + 36 * 64;

// "time,airspeed,altitude,vertical speed,indicated airspeed,indicated altitude,indicated
// vertical speed[,acceleration]" (seconds, kt, ft, ft/min, kt/s), without its line end.
Parsed ParseFlightGearLine(std::string_view line, Reading reading, Sample* sample);
// X-Plane's "DATA" packet of 36-byte records.
Parsed ParseXPlanePacket(const unsigned char* bytes, size_t size, Reading reading, Sample* sample);

}  // namespace sources
