/*
 * Holds the geometry shared by the tapes and splits an altitude into readout digits. Init must
 * come before an Update that places ticks from centreY and halfSpan.
 */
#include "tapes/TapeBase.h"

#include <cstdlib>

namespace {
constexpr int32_t kReadoutHalfHeight = 22;
constexpr int32_t kHalfSpanInset = 7;
constexpr int32_t kAltitudeBandCount = 5;
constexpr int32_t kAltitudeLinearZoneLength = 63;
}  // namespace

void TapeBase::Init(HDC, Rect area_, HBITMAP background_) {
    background = background_;
    area = area_;
    // Halved in 64 bits so that no area, however extreme, overflows.
    centreY = int32_t((int64_t(area.top) + area.bottom) / 2);
    // A 362-row area gives 181 - 7 = 174 rows on either side of the centre.
    halfSpan = int32_t(std::llabs(int64_t(area.bottom) - area.top) / 2 - kHalfSpanInset);
    readoutHalfHeight = kReadoutHalfHeight;
}

void TapeBase::Render(HDC) {}

void TapeBase::InitAltitudeTape(HDC dc, Rect area_, HBITMAP background_) {
    // The qualified name bypasses virtual dispatch; a plain Init would call the override that led
    // here and recurse without end.
    TapeBase::Init(dc, area_, background_);
    bandCount = kAltitudeBandCount;
    linearZoneLength = kAltitudeLinearZoneLength;
}

void TapeBase::SetDrumFields(int32_t altitudeFeet) {
    const int32_t tens = altitudeFeet / 10 * 10;
    hundreds = tens / 100;
    drumTens = (tens - hundreds * 100) / 10 * 10;
    // The drum wraps within 0 to 90: 1995 ft gives hundreds 19, tens 90, 0 above and 80 below.
    drumTensAbove = drumTens + 10;
    if (drumTensAbove >= 100)
        drumTensAbove -= 100;
    drumTensBelow = drumTens - 10;
    if (drumTensBelow < 0)
        drumTensBelow += 100;
}
