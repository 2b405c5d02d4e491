#include "flight/ScrollMapping.h"

namespace {

// A stored value is a float, so the value that position p sets can map back to just under
// p; without this allowance a clock tick that leaves the value alone would move the thumb.
constexpr double kPositionTolerance = 1e-3;

int TruncatePosition(double position) {
    return int(position + (position < 0 ? -kPositionTolerance : kPositionTolerance));
}

// part / whole, and 0 for a whole of 0: the limits and the range are all 0 until the first
// preset sets them.
double Share(double part, double whole) { return whole == 0 ? 0 : part / whole; }

}  // namespace

int FullRangePosition(float value, float maximum, int scrollRange) {
    return TruncatePosition((1.0 - Share(value, maximum)) * scrollRange);
}

int HalfRangePosition(float value, float maximum, int scrollRange) {
    return TruncatePosition((1.0 - Share(value, maximum)) * scrollRange * 0.5);
}

float FullRangeValue(int position, float maximum, int scrollRange) {
    return float((1.0 - Share(position, scrollRange)) * double(maximum));
}

float HalfRangeValue(int position, float maximum, int scrollRange) {
    return float((1.0 - Share(position, scrollRange / 2)) * double(maximum));
}
