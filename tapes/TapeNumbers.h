#pragma once
// Conversions to int for values that may come from anywhere (flight values, rows derived
// from them, configuration): NaN gives 0 and the range is clamped, so no conversion is
// undefined. The bound lies beyond every value a tape accepts (altitudes up to 1e9 ft),
// and a value near it can still take the tapes' small offsets without overflowing.
#include <cstdint>

inline constexpr double kTapeIntLimit = 1 << 30;

// Toward zero.
inline int32_t TruncToInt(double x) {
    if (!(x == x))
        return 0;
    if (x > kTapeIntLimit)
        return int32_t(kTapeIntLimit);
    if (x < -kTapeIntLimit)
        return -int32_t(kTapeIntLimit);
    return int32_t(x);
}

// To the nearest integer, halves away from zero.
inline int32_t RoundHalfAway(double x) { return TruncToInt(x > 0 ? x + 0.5 : x - 0.5); }
