#pragma once
// Scroll bar position <-> flight value. Position 0 is the top of a bar.
// Full-range bars (airspeed, altitude) run from the maximum at 0 to zero at scrollRange;
// half-range bars (acceleration, vertical speed) from +maximum at 0 through zero in the
// middle to -maximum at scrollRange.
// Limits of 0, as every limit is before the first preset, divide nothing: against a maximum
// of 0 a value maps to the bar's zero position, and on a range of 0 a position to the maximum.

int FullRangePosition(float value, float maximum, int scrollRange);
int HalfRangePosition(float value, float maximum, int scrollRange);
float FullRangeValue(int position, float maximum, int scrollRange);
float HalfRangeValue(int position, float maximum, int scrollRange);
