#include "app/DemoApp.h"
#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "nonlinear_altitude/NonLinearAltitudeTape.h"
#include "platform/gdi.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/Readouts.h"
#include "tapes/TapeDrawing.h"

namespace {

constexpr int kDrumRows = 5;     // values written into the rolling two-digit window
constexpr int kDrumPitch = 11;   // rows between two of them
constexpr int kDrumStepFeet = 10;

}  // namespace

void NonLinearAltitudeTape::Render(HDC dc) {
    const int left = area.left;
    const int top = area.top;
    const int right = area.right;
    const int bottom = area.bottom;
    const int c = (top + bottom) / 2;

    const DrawingStateSaver saved(dc);
    SelectTextDefaults(dc);
    CopyPicture(dc, area, background);

    SetTextColor(dc, kWhiteText);
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    DrawAltitudeHundreds(dc, right, c, hundreds);

    // Whole values are written; the window shows only their last two digits, moving down
    // a row for every foot above the tens.
    SelectClipRgn(dc, readoutDigitsClip);
    SelectObject(dc, demoApp.tapeFont14);
    const int feetAboveTens = altitudeFeet - altitudeTens;
    for (int k = 0; k < kDrumRows; ++k) {
        const int value = altitudeTens + 2 * kDrumStepFeet - kDrumStepFeet * k;
        TextOutTwoDigits(dc, right - 6, c - 17 + feetAboveTens + kDrumPitch * k, value);
    }

    SelectClipRgn(dc, nullptr);
    SelectObject(dc, demoApp.tapeFont12);
    SetTextColor(dc, kCreamText);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    SelectObject(dc, demoApp.darkPen);
    for (const TickEntry& entry : ticks) {
        if (entry.kind != kScaleLabel)
            continue;
        HorizontalLine(dc, left + 6, left + 16, entry.y);
        TextOutLabel(dc, right - 6, entry.y - 7, entry);
    }

    // The near ticks of one band, each label before its short tick, in the clip selected.
    auto drawNearTicks = [&](int32_t kind) {
        for (const TickEntry& entry : ticks) {
            if (entry.kind != kind)
                continue;
            TextOutLabel(dc, right - 6, entry.y - 7, entry);
            HorizontalLine(dc, left + 6, left + 13, entry.y);
        }
    };

    SelectClipRgn(dc, upperBandClip);
    drawNearTicks(kNearAbove);

    SelectClipRgn(dc, nullptr);
    SelectObject(dc, demoApp.nullPen);
    SelectObject(dc, demoApp.brownBrush);
    Rectangle(dc, left + 2, groundY, right - 2, bottom);

    // Near ticks below are drawn over the ground block.
    SelectObject(dc, demoApp.darkPen);
    SelectClipRgn(dc, nearGround == 1 ? lowerGroundClip : lowerBandClip);
    drawNearTicks(kNearBelow);

    SelectClipRgn(dc, nullptr);
    if (markerY != -1) {
        SelectObject(dc, demoApp.thinBluePen);
        HorizontalLine(dc, left + 3, right - 3, markerY);
    }
}
