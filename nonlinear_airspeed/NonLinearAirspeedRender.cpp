#include "app/DemoApp.h"
#include "nonlinear_airspeed/NonLinearAirspeedTape.h"
#include "platform/gdi.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/Readouts.h"
#include "tapes/TapeDrawing.h"
#include "tapes/TapeNumbers.h"

namespace {

constexpr COLORREF kTintColour = RGB(80, 75, 75);  // XORed over the linear zone
constexpr COLORREF kScaleLabelColour = RGB(0, 0, 0);
constexpr int kLabelStep = 5;         // the linear zone labels multiples of 5 knots

}  // namespace

void NonLinearAirspeedTape::FillBand(HDC dc, const SpeedBand& band) { FillBandRects(dc, band, PATCOPY); }

void NonLinearAirspeedTape::Render(HDC dc, Rect area) {
    const Rect& tape = config.tapeRect;
    const int c = centreY;
    const int h = config.readoutHeight;
    const int zone = config.linearZoneHeight;
    const int knots = config.linearZoneKnots;
    const int t = config.textHalfHeight;

    const COLORREF previousColour = GetTextColor(dc);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const UINT previousAlign = GetTextAlign(dc);

    const HBRUSH previousBrush = SelectObject(dc, demoApp.lightGreyBrush);
    PatBlt(dc, area.left, area.top, area.Width(), area.Height(), PATCOPY);

    CopyPicture(dc, tape, background);

    SelectObject(dc, demoApp.redBrush);
    FillBand(dc, config.bands[0]);
    SelectObject(dc, demoApp.greenBrush);
    FillBand(dc, config.bands[1]);
    SelectObject(dc, demoApp.paleGreyBrush);
    FillBand(dc, config.bands[2]);

    const HBRUSH tint = CreateSolidBrush(kTintColour);
    const HBRUSH bandBrush = SelectObject(dc, tint);
    const int zoneWidth = (tape.right - tape.left) - 8;
    PatBlt(dc, tape.left + 4, c - h / 2 - zone + 1, zoneWidth, zone - 4, PATINVERT);
    PatBlt(dc, tape.left + 4, c + h / 2 + 2, zoneWidth, zone - 1, PATINVERT);
    SelectObject(dc, bandBrush);
    DeleteObject(tint);

    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    SetTextColor(dc, kCreamText);
    const HFONT previousFont = SelectObject(dc, demoApp.tapeFont16);
    DrawAirspeedReadout(dc, tape.right, c, airspeed, roundedAirspeed);

    const HPEN previousPen = SelectObject(dc, demoApp.darkPen);

    // Linear zone: a tick per whole knot, counted from the knots next to the airspeed.
    const float pitch = float(zone - 6) / float(knots + 1);
    const int step = TruncToInt(pitch);
    const int32_t up = RoundHalfAway(airspeed + 1.0f);
    const int32_t down = RoundHalfAway(airspeed - 1.0f);
    const int rowUp = TruncToInt(float(c - h / 2 - 5) - (float(up) - airspeed) * pitch);
    const int rowDown = TruncToInt((airspeed - float(down)) * pitch + float(c + h / 2 + 5));

    const int32_t fives = roundedAirspeed / kLabelStep;
    const int32_t upperLabel = kLabelStep * fives + kLabelStep;
    const int32_t lowerLabel =
        roundedAirspeed % kLabelStep != 0 ? kLabelStep * fives : kLabelStep * (fives - 1);
    const int upperLabelRow = rowUp - (upperLabel - roundedAirspeed - 1) * step;
    const int lowerLabelRow = rowDown + (roundedAirspeed - lowerLabel - 1) * step;

    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    SetTextColor(dc, kWhiteText);
    SelectObject(dc, demoApp.tapeFont12);

    const int tickLeft = tape.left + 7;
    HorizontalLine(dc, tickLeft, tape.left + 21, rowUp);
    HorizontalLine(dc, tickLeft, tape.left + 21, rowDown);
    for (int i = -knots; i <= knots; ++i) {
        if (i < 0) {
            const int row = rowDown + step * -i;
            if (row <= lowerEdgeY - 1)
                HorizontalLine(dc, tickLeft, tape.left + 21, row);
        } else if (i > 0) {
            const int row = rowUp - step * i;
            if (row >= upperEdgeY + 1)
                HorizontalLine(dc, tickLeft, tape.left + 21, row);
        }
    }

    SelectClipRgn(dc, clipRegion3);
    TextOutNumber(dc, tape.right - 8, lowerLabelRow - t, lowerLabel);
    SelectClipRgn(dc, nullptr);
    SelectClipRgn(dc, clipRegion2);
    TextOutNumber(dc, tape.right - 8, upperLabelRow - t, upperLabel);
    SelectClipRgn(dc, nullptr);

    // The compressed zones' labels that Update found room for.
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    SetTextColor(dc, kScaleLabelColour);
    SelectObject(dc, demoApp.tapeFont12);
    for (const TickEntry& entry : ticks) {
        if (entry.kind != kScaleLabel)
            continue;
        HorizontalLine(dc, tickLeft, tape.left + 18, entry.y);
        TextOutLabel(dc, tape.right - 6, entry.y - t, entry);
    }

    SelectObject(dc, demoApp.bluePen);
    HorizontalLine(dc, tape.left + 2, tape.right - 2, config.markers[0].y);
    SelectObject(dc, demoApp.redPen);
    HorizontalLine(dc, tape.left + 2, tape.right - 2, config.markers[1].y);

    SelectObject(dc, demoApp.steelBluePen);
    SelectObject(dc, demoApp.greyBrush);
    Rectangle(dc, tape.right + 2, c, tape.right + 8, trendY);

    SelectObject(dc, previousBrush);
    SelectObject(dc, previousFont);
    SelectObject(dc, previousPen);
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
    SetTextAlign(dc, previousAlign);
}
