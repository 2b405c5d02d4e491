#pragma once
// The configuration record of an airspeed tape, with its speed bands and reference markers.
#include <cstdint>

#include "tapes/Rect.h"

struct SpeedBand {
    int32_t lowSpeed = 0;
    int32_t highSpeed = 0;
    int32_t reserved[3] = {0, 0, 0};
    int32_t rectCount = 0;  // how many of rects are valid: 0, 1 or 2
    Rect rects[2];          // computed by the tape that owns the band

    SpeedBand() = default;
    SpeedBand(int32_t low, int32_t high) : lowSpeed(low), highSpeed(high) {}
    SpeedBand(const SpeedBand&) = default;
    // Copies only the five configured ints; rectCount and rects belong to the owning tape.
    SpeedBand& operator=(const SpeedBand& other);
};

struct SpeedMarker {
    int32_t speed = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t y = 0;  // computed by the owning tape
};

struct AirspeedTapeConfig {
    int32_t minSpeed = 0;
    int32_t maxSpeed = 0;
    int32_t trendSeconds = 0;
    float reservedFactor = 0.0f;
    Rect tapeRect;
    int32_t readoutHeight = 0;
    int32_t scaleMargin = 0;
    int32_t textHalfHeight = 0;
    float labelHalfHeight = 0.0f;
    int32_t linearZoneHeight = 0;
    int32_t linearZoneKnots = 0;
    SpeedBand bands[3];
    SpeedMarker markers[2];
};

// The built-in linear zone heights of the two records.
constexpr int32_t kNonLinearLinearZoneHeight = 72;
constexpr int32_t kConventionalLinearZoneHeight = 49;

// Fills a record with the built-in values; the two records differ only in linearZoneHeight.
void FillBuiltInAirspeedConfig(AirspeedTapeConfig& record, int32_t linearZoneHeight);
