#include <cmath>

#include "app/DemoApp.h"
#include "nonlinear_altitude/AltitudeScale.h"
#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "nonlinear_altitude/NonLinearAltitudeTape.h"
#include "platform/gdi.h"
#include "resources/Pictures.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/TapeDrawing.h"
#include "tapes/TapeNumbers.h"

Rect vsiPrevBox;

namespace {

using pictures::kBoxWidth;
using pictures::kBoxHeight;
constexpr int kBoxHalfHeight = kBoxHeight / 2;
constexpr int kNearReadoutFeet = 11;   // a prediction this close to the tens sits on the readout

// The indicator's scale top: not the tape's own, which switches at other altitudes.
int ScaleTop(int a) {
    if (a < 10000)
        return 20000;
    if (a < 22500)
        return 2 * a;
    return 45000;
}

// Row on the tape surface of the box's middle for an altitude a and a predicted altitude f
// one minute ahead.
int BoxRow(const NonLinearAltitudeTape& tape, int a, int f) {
    const int c = tape.centreY;
    const int h = tape.readoutHalfHeight;
    const int z = tape.linearZoneLength;
    const int span = tape.halfSpan - z - h;
    const int a10 = a / 10 * 10;
    const int hi = UpperZoneEdge(a);
    const int lo = LowerZoneEdge(a);
    const int top = ScaleTop(a);

    int y;
    if (a10 - kNearReadoutFeet < f && f < a10 + kNearReadoutFeet) {
        y = c;
    } else if (lo < f && f < hi) {
        y = f > a ? TruncToInt((c - h) - (f - a) * kLinearRowsPerFoot) : TruncToInt((c + h) + (a - f) * kLinearRowsPerFoot);
    } else if (f > a) {
        // From 44490 ft up the scale top no longer lies above hi and the zone has no
        // extent: hi itself stays at the zone's edge and anything above it goes to the top,
        // which is where the rows tend as the scale top comes down to hi.
        const double room = double(top) - hi;
        const double d = double(f) - hi;
        if (room > 0)
            y = c - z - h - CompressedRows(d, span / std::sqrt(room));
        else
            y = d == 0 ? c - z - h : tape.area.top;
    } else {
        // lo is at most 0 here only for f = 0, which goes to the ground row anyway.
        y = lo > 0 ? c + z + h + CompressedRows(double(lo) - f, span / std::sqrt(double(lo))) : c + z + h;
        if (f == 0)
            y = groundY;
    }
    return y < tape.area.top ? tape.area.top : y;
}

}  // namespace

void NonLinearAltitudeTape::Overlay(HDC dc, float altitude, float verticalSpeed, int x, int y) {
    HDC box = readoutSurface.dc;
    const DrawingStateSaver savedBox(box);
    const DrawingStateSaver savedPanel(dc);
    SelectTextDefaults(box);

    const int a = TruncToInt(altitude);
    int f = TruncToInt(double(altitude) + double(verticalSpeed));
    if (f < 0)
        f = 0;
    const int row = BoxRow(*this, a, f);

    // Erase the box of the previous call; a clock tick does not refill the panel.
    SelectObject(dc, demoApp.lightGreyBrush);
    if (vsiPrevBox.left != 0 || vsiPrevBox.top != 0 || vsiPrevBox.right != 0 || vsiPrevBox.bottom != 0)
        PatBlt(dc, x + vsiPrevBox.left, y + vsiPrevBox.top, kBoxWidth, kBoxHeight, PATCOPY);
    vsiPrevBox = Rect(area.left - kBoxWidth, row - kBoxHalfHeight, area.left, row + kBoxHalfHeight);

    // Compose the box on white, then AND the picture in, so its white stays see-through.
    PatBlt(box, 0, 0, kBoxWidth, kBoxHeight, PATCOPY);
    HDC picture = CreateCompatibleDC(box);
    const HBITMAP previousBitmap = SelectObject(picture, demoApp.readoutBoxBitmap);
    BitBlt(box, 0, 0, kBoxWidth, kBoxHeight, picture, 0, 0, SRCAND);
    SelectObject(picture, previousBitmap);
    DeleteDC(picture);

    SelectObject(box, demoApp.tapeFont12);
    SetTextColor(box, kCreamText);
    SetTextAlign(box, TA_RIGHT | TA_TOP);
    char text[32];
    TextOutA(box, 71, 2, text, wsprintfA(text, "%d/min", TruncToInt(verticalSpeed)));

    BitBlt(dc, x - kBoxWidth, y + row - kBoxHalfHeight, kBoxWidth, kBoxHeight, box, 0, 0, SRCAND);
}
