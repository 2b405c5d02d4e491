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

// FlightGear's altitude before its flight model has placed the aircraft.
constexpr double kFlightGearNoAltitude = -9999;

bool Plausible(double value, double bound) { return std::isfinite(value) && std::fabs(value) <= bound; }

enum class Field { Valid, Empty, Bad };

// A number that fills the field (spaces around it allowed), finite.
Field ParseNumber(std::string_view field, double* value) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
    if (field.empty())
        return Field::Empty;
    // Decimal digits only (no hex, no words such as "nan"); strtod then reads a bounded copy.
    char copy[kMaxLineLength + 1];
    if (field.size() >= sizeof copy || field.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return Field::Bad;
    field.copy(copy, field.size());
    copy[field.size()] = '\0';
    char* end = nullptr;
    *value = std::strtod(copy, &end);
    return end == copy + field.size() && std::isfinite(*value) ? Field::Valid : Field::Bad;
}

// The three quantities as read, each valid, absent (missing without fault) or bad.
struct Readings {
    double value[3] = {0, 0, 0};
    Field state[3] = {Field::Empty, Field::Empty, Field::Empty};
    bool otherBad = false;  // a field no quantity is read from was bad
};

// Checks the ranges and the start of the simulation shared by both formats.
Parsed Finish(double time, Readings r, Sample* sample) {
    const double bounds[3] = {kAirspeedBound, kAltitudeBound, kVerticalSpeedBound};
    for (int q = 0; q < 3; ++q)
        if (r.state[q] == Field::Valid && !Plausible(r.value[q], bounds[q]))
            r.state[q] = Field::Bad;
    if (sample->hasTime) {
        if (!(time >= 0 && time <= kMaxTime))
            return Parsed::Malformed;
        if (time == 0)
            return Parsed::NoDataYet;
    }
    bool anyValid = false, anyBad = r.otherBad;
    for (Field f : r.state) {
        anyValid |= f == Field::Valid;
        anyBad |= f == Field::Bad;
    }
    if (anyBad && !anyValid)
        return Parsed::Malformed;
    sample->time = time;
    float* values[3] = {&sample->airspeed, &sample->altitude, &sample->verticalSpeed};
    bool* missing[3] = {&sample->missing.airspeed, &sample->missing.altitude, &sample->missing.verticalSpeed};
    for (int q = 0; q < 3; ++q) {
        *missing[q] = r.state[q] != Field::Valid;
        *values[q] = *missing[q] ? 0 : float(r.value[q]);
    }
    if (sample->missing.airspeed)
        sample->hasAcceleration = false;
    return anyBad ? Parsed::PartSample : Parsed::Sample;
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

Parsed ParseFlightGearLine(std::string_view line, Reading reading, Sample* sample, EmptyField empty) {
    if (line.size() > kMaxLineLength)
        return Parsed::Malformed;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
        return Parsed::Ignored;
    double field[kFlightGearFields + 1];
    Field state[kFlightGearFields + 1];
    int count = 0;
    for (;;) {
        if (count == kFlightGearFields + 1)
            return Parsed::Malformed;
        const size_t comma = line.find(',');
        state[count] = ParseNumber(line.substr(0, comma), &field[count]);
        if (state[count] == Field::Empty && empty == EmptyField::Bad)
            state[count] = Field::Bad;
        ++count;
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
    if (count < kFlightGearFields || state[0] != Field::Valid)
        return Parsed::Malformed;
    *sample = Sample();
    // The flight model's altitude at FlightGear's placeholder: nothing flies yet, whichever is shown.
    if (state[2] == Field::Valid && field[2] == kFlightGearNoAltitude)
        return Parsed::NoDataYet;
    const int first = reading == Reading::FlightModel ? 1 : 4;
    Readings r;
    for (int i = 1; i < count; ++i) {
        if (i >= first && i < first + 3) {
            r.value[i - first] = field[i];
            r.state[i - first] = state[i];
        } else if (state[i] == Field::Bad || (i == kFlightGearFields && state[i] == Field::Valid &&
                                              !Plausible(field[i], kAccelerationBound))) {
            r.otherBad = true;
        }
    }
    if (count == kFlightGearFields + 1 && state[kFlightGearFields] == Field::Valid &&
        Plausible(field[kFlightGearFields], kAccelerationBound)) {
        sample->hasAcceleration = true;
        sample->acceleration = float(field[kFlightGearFields]);
    }
    return Finish(field[0], r, sample);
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
    double time = 0;
    bool hasTime = false;
    Readings r;  // a row not sent leaves its quantity absent: the user did not tick it
    for (size_t at = kHeader; at < size; at += kRecord) {
        const int32_t group = LittleInt(bytes + at);
        auto take = [&](int quantity, int index) {
            r.value[quantity] = double(LittleFloat(bytes + at + 4 + 4 * size_t(index)));
            r.state[quantity] = Field::Valid;  // Finish judges its range
        };
        switch (group) {
        case kTimes:
            time = double(LittleFloat(bytes + at + 4 + 4 * size_t(kTotalTime)));
            hasTime = true;
            break;
        case kSpeeds: take(0, kIndicatedSpeed); break;
        case kPosition: take(1, reading == Reading::FlightModel ? kAltitudeMsl : kAltitudeIndicated); break;
        case kVerticalSpeed: take(2, kVvi); break;
        default: break;  // rows the tapes do not show
        }
    }
    *sample = Sample();
    sample->hasTime = hasTime;
    // A packet of none of the rows the tapes show is no flight data.
    if (r.state[0] == Field::Empty && r.state[1] == Field::Empty && r.state[2] == Field::Empty)
        return Parsed::Malformed;
    return Finish(time, r, sample);
}

}  // namespace sources
