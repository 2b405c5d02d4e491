/*
 * Supplies the built-in values that a tape's record starts from, and the band assignment that runs
 * whenever a whole record is assigned to a tape's config.
 */
#include "tapes/AirspeedTapeConfig.h"

SpeedBand& SpeedBand::operator=(const SpeedBand& other) {
    lowSpeed = other.lowSpeed;
    highSpeed = other.highSpeed;
    for (int i = 0; i < 3; ++i)
        reserved[i] = other.reserved[i];
    return *this;
}

void FillBuiltInAirspeedConfig(AirspeedTapeConfig& record, int32_t linearZoneHeight) {
    record.minSpeed = 0;
    record.maxSpeed = 800;
    record.trendSeconds = 8;
    record.reservedFactor = 0.4f;
    record.tapeRect = Rect(40, 10, 99, 372);
    record.readoutHeight = 14;
    record.scaleMargin = 12;
    record.textHalfHeight = 7;
    record.labelHalfHeight = 9.0f;
    record.linearZoneHeight = linearZoneHeight;
    record.linearZoneKnots = 4;
    // The index fixes the role: the conventional tape paints 0 red, 1 green and 2 pale grey in
    // that order, so the last covers green between 120 and 300.
    record.bands[0] = SpeedBand(500, 800);
    record.bands[1] = SpeedBand(120, 500);
    record.bands[2] = SpeedBand(100, 300);
    record.markers[0] = SpeedMarker{240, 60, 60, 250, 0};
    record.markers[1] = SpeedMarker{120, 250, 60, 60, 0};
}
