#pragma once
// The two wire formats, parsed with bounds. Every input gets one of four answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sources/FlightFeed.h"
#include "sources/QuantityFlags.h"

namespace sources {

// One moment of a flight as a source reports it.
// The flags sit together, so that a long recording's samples take 32 bytes each.
struct Sample {
    double time = 0;               // seconds on the source's own clock
    float airspeed = 0;            // knots
    float altitude = 0;            // feet
    float verticalSpeed = 0;       // feet per minute
    float acceleration = 0;        // knots per second
    bool hasTime = true;           // false: the source sent none (use the arrival time)
    bool hasAcceleration = false;  // recordings of this program carry what the tapes showed
    QuantityFlags missing;         // no valid value of these in the line or packet (theirs above are 0)
};

enum class Parsed {
    Sample,      // *sample holds it; a quantity may be missing (a recording's lost mark, a row not sent)
    PartSample,  // some fields were bad: counted once as malformed, the valid ones are in *sample
    NoDataYet,   // a simulator that has not started (time 0, FlightGear's -9999 ft): neither shown nor counted
    Ignored,     // a comment or an empty line
    Malformed,   // dropped and counted
};

// What an empty field means: a sender's fault (live data), or a recording's mark of a quantity
// lost at that tick.
enum class EmptyField { Bad, LostMark };

// The longest line accepted, and the longest packet (X-Plane's data output with 256 rows
// ticked); anything longer is malformed.
constexpr size_t kMaxLineLength = 512;
constexpr size_t kMaxXPlaneRows = 256;
constexpr size_t kMaxPacketLength = 5 + 36 * kMaxXPlaneRows;

// "time,airspeed,altitude,vertical speed,indicated airspeed,indicated altitude,indicated
// vertical speed[,acceleration]" (seconds, kt, ft, ft/min, kt/s), without its line end. Each
// field is judged alone: a bad one leaves its quantity missing and the line a PartSample.
Parsed ParseFlightGearLine(std::string_view line, Reading reading, Sample* sample,
                           EmptyField empty = EmptyField::Bad);
// X-Plane's "DATA" packet of 36-byte records.
Parsed ParseXPlanePacket(const unsigned char* bytes, size_t size, Reading reading, Sample* sample);

}  // namespace sources
