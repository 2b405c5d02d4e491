/*
 * Runs truncation and rounding from double to int32_t over one table, so that the two can be
 * compared on the same input, including values out of range and NaN.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tapes/TapeNumbers.h"

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kBound = 1 << 30;

struct NumberCase {
    double x;
    int32_t trunc;
    int32_t round;
};

TEST(TapeNumbers, TruncateTowardZeroAndRoundHalvesAwayFromZero) {
    // Just under the limit the two differ: kBound - 0.25 truncates to kBound - 1 but rounds up to
    // kBound itself. Beyond it both stop at plus or minus kBound, and NaN gives 0.
    const NumberCase cases[] = {
        {0.0, 0, 0},
        {-0.0, 0, 0},
        {0.49, 0, 0},
        {0.5, 0, 1},
        {-0.5, 0, -1},
        {1.5, 1, 2},
        {-1.5, -1, -2},
        {-2.7, -2, -3},
        {11.999, 11, 12},
        {-11.2, -11, -11},
        {123456.5, 123456, 123457},
        {1e9, 1000000000, 1000000000},  // the highest altitude a tape accepts passes unclamped
        {kBound - 0.25, kBound - 1, kBound},
        {-(kBound - 0.25), -(kBound - 1), -kBound},
        {1e30, kBound, kBound},
        {-1e30, -kBound, -kBound},
        {kInf, kBound, kBound},
        {-kInf, -kBound, -kBound},
        {kNan, 0, 0},
        {-kNan, 0, 0},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(TruncToInt(c.x), c.trunc) << c.x;
        EXPECT_EQ(RoundHalfAway(c.x), c.round) << c.x;
    }
}

}  // namespace
