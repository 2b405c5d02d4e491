#include "sources/Protocols.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sources {

namespace {

// Beyond these a value is not a flight but a broken sender: the sample is dropped. Values
// between the tapes' limits and these are shown at the nearest limit.
constexpr double kMaxTime = 1e9;                // seconds
constexpr double kAirspeedBound = 10000;        // knots
constexpr double kAltitudeBound = 1e6;          // feet, either sign
constexpr double kVerticalSpeedBound = 1e6;     // feet per minute, either sign
constexpr double kAccelerationBound = 1e4;      // knots per second, either sign

constexpr int kFlightGearFields = 7;

bool Plausible(double value, double bound) { return std::isfinite(value) && std::fabs(value) <= bound; }

// A number that fills the field (spaces around it allowed), finite.
bool ParseNumber(std::string_view field, double* value) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
    if (field.empty())
        return false;
    // Decimal digits only (no hex, no words such as "nan"); strtod then reads a bounded copy.
    char copy[kMaxLineLength + 1];
    if (field.size() >= sizeof copy || field.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return false;
    field.copy(copy, field.size());
    copy[field.size()] = '\0';
    char* end = nullptr;
    *value = std::strtod(copy, &end);
    return end == copy + field.size() && std::isfinite(*value);
}

// Checks the ranges and the start of the simulation shared by both formats.
Parsed Finish(double time, double airspeed, double altitude, double verticalSpeed, Sample* sample) {
    if (!Plausible(airspeed, kAirspeedBound) || !Plausible(altitude, kAltitudeBound) ||
        !Plausible(verticalSpeed, kVerticalSpeedBound))
        return Parsed::Malformed;
    if (sample->hasTime) {
        if (!(time >= 0 && time <= kMaxTime))
            return Parsed::Malformed;
        if (time == 0)
            return Parsed::NoDataYet;
    }
    sample->time = time;
    sample->airspeed = float(airspeed);
    sample->altitude = float(altitude);
    sample->verticalSpeed = float(verticalSpeed);
    return Parsed::Sample;
}

float LittleFloat(const unsigned char* p) {
    const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t LittleInt(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

Parsed ParseFlightGearLine(std::string_view line, Reading reading, Sample* sample) {
    if (line.size() > kMaxLineLength)
        return Parsed::Malformed;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
        return Parsed::Ignored;
    double field[kFlightGearFields + 1];
    int count = 0;
    for (;;) {
        const size_t comma = line.find(',');
        if (count == kFlightGearFields + 1 || !ParseNumber(line.substr(0, comma), &field[count]))
            return Parsed::Malformed;
        ++count;
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    if (count < kFlightGearFields)
        return Parsed::Malformed;
    *sample = Sample();
    if (count == kFlightGearFields + 1) {
        if (!Plausible(field[7], kAccelerationBound))
            return Parsed::Malformed;
        sample->hasAcceleration = true;
        sample->acceleration = float(field[7]);
    }
    const int first = reading == Reading::FlightModel ? 1 : 4;
    return Finish(field[0], field[first], field[first + 1], field[first + 2], sample);
}

// The records X-Plane sends for the rows ticked on its Data Output screen: a group index, then
// that row's eight values, each as its screen lists them.
Parsed ParseXPlanePacket(const unsigned char* bytes, size_t size, Reading reading, Sample* sample) {
    constexpr size_t kHeader = 5;   // "DATA" and one byte
    constexpr size_t kRecord = 36;  // int32 group, 8 float32 values
    constexpr int kTimes = 1;       // real, total, mission, timer, -, zulu, local, hobbs time
    constexpr int kSpeeds = 3;      // Vind kias, Vind keas, Vtrue ktas, Vtrue ktgs, -, mph...
    constexpr int kVerticalSpeed = 4;  // Mach, -, VVI fpm, G-load normal, axial, side
    constexpr int kPosition = 20;   // lat, lon, alt ft msl, alt ft agl, on runway, alt ind...
    constexpr int kTotalTime = 1, kIndicatedSpeed = 0, kVvi = 2, kAltitudeMsl = 2, kAltitudeIndicated = 5;

    if (!bytes || size > kMaxPacketLength || size < kHeader + kRecord || (size - kHeader) % kRecord != 0 ||
        std::memcmp(bytes, "DATA", 4) != 0)
        return Parsed::Malformed;
    double time = 0, airspeed = NAN, altitude = NAN, verticalSpeed = NAN;
    bool hasTime = false;
    for (size_t at = kHeader; at < size; at += kRecord) {
        const int32_t group = LittleInt(bytes + at);
        auto value = [&](int index) { return double(LittleFloat(bytes + at + 4 + 4 * size_t(index))); };
        switch (group) {
        case kTimes: time = value(kTotalTime); hasTime = true; break;
        case kSpeeds: airspeed = value(kIndicatedSpeed); break;
        case kVerticalSpeed: verticalSpeed = value(kVvi); break;
        case kPosition:
            altitude = value(reading == Reading::FlightModel ? kAltitudeMsl : kAltitudeIndicated);
            break;
        default: break;  // rows the tapes do not show
        }
    }
    *sample = Sample();
    sample->hasTime = hasTime;
    // A row not ticked leaves its values unknown: not a flight that can be shown.
    return Finish(time, airspeed, altitude, verticalSpeed, sample);
}

}  // namespace sources
