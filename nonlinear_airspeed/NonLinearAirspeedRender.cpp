/*
 * Paints one frame of the airspeed tape from the rows, bands and labels that the last Update
 * stored, so Update has to run first. Render works from back to front: background, bands and tint,
 * then the readout, the linear zone, the compressed labels, and finally the markers and trend bar.
 * The helpers share one device context and select the pens, brushes, fonts and text settings they
 * need, because each inherits whatever the previous one left selected.
 */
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

// The picture and the three speed bands on grey, and the linear zone tinted above and below
// the readout box.
void DrawBandsAndTint(NonLinearAirspeedTape& tape, HDC dc, Rect area) {
    const Rect& r = tape.config.tapeRect;
    SelectObject(dc, demoApp.lightGreyBrush);
    PatBlt(dc, area.left, area.top, area.Width(), area.Height(), PATCOPY);
    CopyPicture(dc, r, tape.background);

    // Bands are filled in index order, so a later band covers an earlier one where they overlap.
    SelectObject(dc, demoApp.redBrush);
    tape.FillBand(dc, tape.config.bands[0]);
    SelectObject(dc, demoApp.greenBrush);
    tape.FillBand(dc, tape.config.bands[1]);
    SelectObject(dc, demoApp.paleGreyBrush);
    tape.FillBand(dc, tape.config.bands[2]);

    const int c = tape.centreY;
    const int h = tape.config.readoutHeight;
    const int zone = tape.config.linearZoneHeight;
    const HBRUSH tint = CreateSolidBrush(kTintColour);
    const HBRUSH bandBrush = SelectObject(dc, tint);
    const int zoneWidth = (r.right - r.left) - 8;
    // XOR changes the colours already present, so the tint must follow the bands. This upper strip
    // starts one row below upperEdgeY; the lower one ends on lowerEdgeY.
    PatBlt(dc, r.left + 4, c - h / 2 - zone + 1, zoneWidth, zone - 4, PATINVERT);
    PatBlt(dc, r.left + 4, c + h / 2 + 2, zoneWidth, zone - 1, PATINVERT);
    // The tint brush has to leave the context before DeleteObject, which fails on a selected
    // brush.
    SelectObject(dc, bandBrush);
    DeleteObject(tint);
}

// The linear zone: a tick per whole knot, counted from the knots next to the airspeed, and
// the multiples of 5 knots just above and below the readout, each in its half's clip.
void DrawLinearZone(const NonLinearAirspeedTape& tape, HDC dc) {
    const Rect& r = tape.config.tapeRect;
    const int c = tape.centreY;
    const int h = tape.config.readoutHeight;
    const int knots = tape.config.linearZoneKnots;
    const float airspeed = tape.airspeed;
    const int32_t rounded = tape.roundedAirspeed;

    // Pixels per knot. The fraction places the first tick on each side so that it glides with the
    // airspeed; the others follow at the truncated step, which keeps their spacing even.
    const float pitch = float(tape.config.linearZoneHeight - 6) / float(knots + 1);
    const int step = TruncToInt(pitch);
    // At 250.3 knots up is 251 and down is 249, so the first ticks lie 0.7 and 1.3 knots from the
    // airspeed.
    const int32_t up = RoundHalfAway(airspeed + 1.0f);
    const int32_t down = RoundHalfAway(airspeed - 1.0f);
    const int rowUp = TruncToInt(float(c - h / 2 - 5) - (float(up) - airspeed) * pitch);
    const int rowDown = TruncToInt((airspeed - float(down)) * pitch + float(c + h / 2 + 5));

    SelectObject(dc, demoApp.darkPen);
    const int tickLeft = r.left + 7;
    HorizontalLine(dc, tickLeft, r.left + 21, rowUp);
    HorizontalLine(dc, tickLeft, r.left + 21, rowDown);
    // Negative i runs down from rowDown and positive i up from rowUp; rows outside the linear
    // zone's edges are dropped.
    for (int i = -knots; i <= knots; ++i) {
        if (i < 0) {
            const int row = rowDown + step * -i;
            if (row <= tape.lowerEdgeY - 1)
                HorizontalLine(dc, tickLeft, r.left + 21, row);
        } else if (i > 0) {
            const int row = rowUp - step * i;
            if (row >= tape.upperEdgeY + 1)
                HorizontalLine(dc, tickLeft, r.left + 21, row);
        }
    }

    const int32_t fives = rounded / kLabelStep;
    const int32_t upperLabel = kLabelStep * fives + kLabelStep;
    // A multiple of 5 is not its own lower label: 252 gives 255 and 250, while 250 gives 255 and
    // 245.
    const int32_t lowerLabel = rounded % kLabelStep != 0 ? kLabelStep * fives : kLabelStep * (fives - 1);
    // rowUp already stands for one knot above, hence the extra -1: at 252, label 255 sits two
    // steps above the tick for 253.
    const int upperLabelRow = rowUp - (upperLabel - rounded - 1) * step;
    const int lowerLabelRow = rowDown + (rounded - lowerLabel - 1) * step;
    const int t = tape.config.textHalfHeight;
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    SetTextColor(dc, kWhiteText);
    SelectObject(dc, demoApp.tapeFont12);
    SelectClipRgn(dc, clipRegion3);
    TextOutNumber(dc, r.right - 8, lowerLabelRow - t, lowerLabel);
    SelectClipRgn(dc, nullptr);
    SelectClipRgn(dc, clipRegion2);
    TextOutNumber(dc, r.right - 8, upperLabelRow - t, upperLabel);
    // Clearing the clip lets the scale labels and markers drawn next reach the rest of the tape.
    SelectClipRgn(dc, nullptr);
}

// The compressed zones' labels that Update found room for, each with its tick.
void DrawScaleLabels(const NonLinearAirspeedTape& tape, HDC dc) {
    const Rect& r = tape.config.tapeRect;
    SelectObject(dc, demoApp.darkPen);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    SetTextColor(dc, kScaleLabelColour);
    SelectObject(dc, demoApp.tapeFont12);
    for (const TickEntry& entry : tape.ticks) {
        if (entry.kind != NonLinearAirspeedTape::kScaleLabel)
            continue;
        HorizontalLine(dc, r.left + 7, r.left + 18, entry.y);
        TextOutLabel(dc, r.right - 6, entry.y - tape.config.textHalfHeight, entry);
    }
}

// The two reference marker lines and the trend bar beside the tape.
void DrawMarkersAndTrend(const NonLinearAirspeedTape& tape, HDC dc) {
    const Rect& r = tape.config.tapeRect;
    SelectObject(dc, demoApp.bluePen);
    // A marker speed within the linear zone has y = -1 from CompressedY, a row above a surface
    // that starts at 0.
    HorizontalLine(dc, r.left + 2, r.right - 2, tape.config.markers[0].y);
    SelectObject(dc, demoApp.redPen);
    HorizontalLine(dc, r.left + 2, r.right - 2, tape.config.markers[1].y);

    SelectObject(dc, demoApp.steelBluePen);
    SelectObject(dc, demoApp.greyBrush);
    // trendY lies above centreY when speeding up and below it when slowing down; Rectangle accepts
    // either order. Without a trend the rows are equal and the bar has no height.
    Rectangle(dc, r.right + 2, tape.centreY, r.right + 8, tape.trendY);
}

}  // namespace

void NonLinearAirspeedTape::FillBand(HDC dc, const SpeedBand& band) { FillBandRects(dc, band, PATCOPY); }

void NonLinearAirspeedTape::Render(HDC dc, Rect area) {
    // The saver needs a name: a temporary would be destroyed at the end of this statement, before
    // any drawing.
    const DrawingStateSaver saved(dc);
    SetBkMode(dc, TRANSPARENT);
    DrawBandsAndTint(*this, dc, area);

    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    SetTextColor(dc, kCreamText);
    SelectObject(dc, demoApp.tapeFont16);
    DrawAirspeedReadout(dc, config.tapeRect.right, centreY, airspeed, roundedAirspeed);

    DrawLinearZone(*this, dc);
    DrawScaleLabels(*this, dc);
    DrawMarkersAndTrend(*this, dc);
}
