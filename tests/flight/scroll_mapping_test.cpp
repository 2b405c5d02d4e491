/*
 * Checks the conversion between the position of a scroll bar and the value it stands for, in both
 * directions. A full-range bar runs from the maximum at position 0 down to zero at its end; a
 * half-range bar runs from plus the maximum to minus the maximum, with zero in the middle. Tables
 * test each direction alone, then come maxima and ranges of zero, and last a round trip over all
 * positions ties the two directions together.
 */
#include <gtest/gtest.h>

#include "flight/ScrollMapping.h"

namespace {

constexpr int kRange = 200;

// The flag halfRange picks the function under test: set for the signed rates, clear for airspeed
// and altitude.
struct PositionCase {
    const char* what;
    float value;
    float maximum;
    bool halfRange;
    int position;
};

TEST(ScrollMapping, ValueToPosition) {
    // Fractions of a position are dropped, not rounded: 35000 of 55000 gives 72.7 and so 72, and 1
    // ft gives 199.996 and so 199. For the half range, -1000 of 30000 gives 100 + 3.33 and so 103.
    const PositionCase cases[] = {
        {"Reset airspeed", 390, 780, false, 100},
        {"Reset altitude", 25000, 55000, false, 109},
        {"Reset vertical speed", -1000, 30000, true, 103},
        {"Reset acceleration", 5, 20, true, 75},
        {"Stress airspeed", 0, 780, false, 200},
        {"Stress altitude", 35000, 55000, false, 72},
        {"Stress vertical speed", -30000, 30000, true, 200},
        {"Stress acceleration", 20, 20, true, 0},
        {"maximum airspeed", 780, 780, false, 0},
        {"zero altitude", 0, 55000, false, 200},
        {"zero vertical speed", 0, 30000, true, 100},
        {"a tick short of 780", 779.9f, 780, false, 0},
        {"just above zero", 1, 55000, false, 199},
    };
    for (const PositionCase& c : cases) {
        const int got = c.halfRange ? HalfRangePosition(c.value, c.maximum, kRange)
                                    : FullRangePosition(c.value, c.maximum, kRange);
        EXPECT_EQ(got, c.position) << c.what;
    }
}

struct ValueCase {
    int position;
    float maximum;
    bool halfRange;
    float value;
};

TEST(ScrollMapping, PositionToValue) {
    // Full range: position 99 leaves 101 of 200 steps, 780 * 101 / 200 = 393.9. Half range:
    // position 85 is 15 of 100 steps above the middle, 20 * 15 / 100 = 3. Position 109 gives 25025
    // although 25000 maps to 109, so a value need not survive the trip through a position.
    const ValueCase cases[] = {
        {99, 780, false, 393.9f},  {0, 780, false, 780},        {200, 780, false, 0},
        {100, 780, false, 390},    {109, 55000, false, 25025},  {0, 55000, false, 55000},
        {85, 20, true, 3},         {100, 20, true, 0},          {101, 20, true, -0.2f},
        {0, 20, true, 20},         {200, 20, true, -20},        {200, 30000, true, -30000},
        {0, 30000, true, 30000},   {103, 30000, true, -900},    {75, 20, true, 5},
    };
    for (const ValueCase& c : cases) {
        const float got = c.halfRange ? HalfRangeValue(c.position, c.maximum, kRange)
                                      : FullRangeValue(c.position, c.maximum, kRange);
        EXPECT_EQ(got, c.value) << "position " << c.position << " of maximum " << c.maximum;
    }
}

TEST(ScrollMapping, LimitsOfZeroBeforeTheFirstPreset) {
    // Every limit is 0 until a preset sets them; the bars must still get defined positions.
    const struct {
        const char* what;
        int got;
        int expected;
    } positions[] = {
        {"full range, maximum 0", FullRangePosition(0, 0, kRange), kRange},
        {"half range, maximum 0", HalfRangePosition(0, 0, kRange), kRange / 2},
        {"full range, all 0", FullRangePosition(0, 0, 0), 0},
        {"half range, all 0", HalfRangePosition(0, 0, 0), 0},
    };
    for (const auto& c : positions)
        EXPECT_EQ(c.got, c.expected) << c.what;

    // With no steps to divide by, the result is the maximum, as at position 0. A range of 1
    // belongs here for the half range, because its integer half is 0.
    const struct {
        const char* what;
        float got;
        float expected;
    } values[] = {
        {"full range, range 0", FullRangeValue(0, 780, 0), 780},
        {"half range, range 0", HalfRangeValue(0, 20, 0), 20},
        {"half range, range 1 (half of it 0)", HalfRangeValue(0, 20, 1), 20},
        {"full range, all 0", FullRangeValue(0, 0, 0), 0},
        {"half range, all 0", HalfRangeValue(0, 0, 0), 0},
    };
    for (const auto& c : values)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

// As fractions are dropped, a float result a hair below p would land on p - 1; trying all 201
// positions with the real maxima catches that.
TEST(ScrollMapping, EveryPositionMapsBackToItself) {
    // The bars show the value they set: value -> position must undo position -> value.
    for (int p = 0; p <= kRange; ++p) {
        for (float m : {780.0f, 55000.0f}) {
            EXPECT_EQ(FullRangePosition(FullRangeValue(p, m, kRange), m, kRange), p) << "maximum " << m;
        }
        for (float m : {20.0f, 30000.0f}) {
            EXPECT_EQ(HalfRangePosition(HalfRangeValue(p, m, kRange), m, kRange), p) << "maximum " << m;
        }
    }
}

}  // namespace
