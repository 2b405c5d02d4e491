/*
 * Draws the readout digits from values the tapes have already split or rounded, relative to the
 * tape's right edge and centre row.
 */
#include "tapes/Readouts.h"

#include "app/DemoApp.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/TapeDrawing.h"
#include "tapes/TapeNumbers.h"

namespace {
constexpr int kDigitPitch = 12;  // rows between two digits of the rolling window
}  // namespace

void DrawAirspeedReadout(HDC dc, int right, int centreY, float airspeed, int32_t roundedAirspeed) {
    TextOutNumber(dc, right - 15, centreY + 6, roundedAirspeed / 10);

    SelectClipRgn(dc, clipRegion1);
    const int32_t whole = TruncToInt(airspeed);
    const float fraction = airspeed - float(whole);
    // At 123.25 knots the fraction 0.25 gives a slide of 3 rows, putting the incoming 4 on
    // baseline centreY - 3.
    const int slide = RoundHalfAway(float(kDigitPitch) * fraction);
    TextOutNumber(dc, right - 6, centreY + 6 - kDigitPitch + slide, (whole + 1) % 10);
    TextOutNumber(dc, right - 6, centreY + 6 + slide, roundedAirspeed % 10);
    // A null region lifts the clip, which would otherwise cut off later drawing in dc.
    SelectClipRgn(dc, nullptr);
}

void DrawAltitudeHundreds(HDC dc, int right, int centreY, int32_t hundreds) {
    if (hundreds == 0)
        return;
    SelectObject(dc, demoApp.tapeFont16);
    TextOutNumber(dc, right - 24, centreY + 6, hundreds);
}
