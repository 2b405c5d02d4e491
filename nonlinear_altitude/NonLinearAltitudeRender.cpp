#include <cstdlib>
#include <cstring>

#include "app/DemoApp.h"
#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "nonlinear_altitude/NonLinearAltitudeTape.h"
#include "platform/gdi.h"
#include "tapes/PanelSurfaces.h"

namespace {

constexpr COLORREF kReadoutTextColour = RGB(254, 254, 254);
constexpr COLORREF kLabelTextColour = RGB(253, 252, 215);
constexpr int kDrumRows = 5;     // values written into the rolling two-digit window
constexpr int kDrumPitch = 11;   // rows between two of them
constexpr int kDrumStepFeet = 10;

void Line(HDC dc, int x0, int x1, int y) {
    MoveToEx(dc, x0, y, nullptr);
    LineTo(dc, x1, y);
}

void Label(HDC dc, int x, int y, const TickEntry& entry) {
    TextOutA(dc, x, y, entry.text, int(strnlen(entry.text, sizeof entry.text)));
}

}  // namespace

void NonLinearAltitudeTape::Render(HDC dc) {
    const int left = area.left;
    const int top = area.top;
    const int right = area.right;
    const int bottom = area.bottom;
    const int c = (top + bottom) / 2;

    const HPEN previousPen = SelectObject(dc, demoApp.defaultPen);
    const HFONT previousFont = SelectObject(dc, demoApp.defaultFont);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const UINT previousAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    const COLORREF previousColour = SetTextColor(dc, RGB(0, 0, 0));

    HDC memory = CreateCompatibleDC(dc);
    const HBITMAP previousBitmap = SelectObject(memory, background);
    BitBlt(dc, left, top, std::abs(right - left), std::abs(bottom - top), memory, 0, 0, SRCCOPY);
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);

    SetTextColor(dc, kReadoutTextColour);
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    char text[16];
    if (hundreds != 0) {
        SelectObject(dc, demoApp.tapeFont16);
        TextOutA(dc, right - 24, c + 6, text, wsprintfA(text, "%d", hundreds));
    }

    // Whole values are written; the window shows only their last two digits, moving down
    // a row for every foot above the tens.
    SelectClipRgn(dc, readoutDigitsClip);
    SelectObject(dc, demoApp.tapeFont14);
    const int feetAboveTens = altitudeFeet - altitudeTens;
    for (int k = 0; k < kDrumRows; ++k) {
        const int value = altitudeTens + 2 * kDrumStepFeet - kDrumStepFeet * k;
        TextOutA(dc, right - 6, c - 17 + feetAboveTens + kDrumPitch * k, text, wsprintfA(text, "%02d", value));
    }

    SelectClipRgn(dc, nullptr);
    SelectObject(dc, demoApp.tapeFont12);
    SetTextColor(dc, kLabelTextColour);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    SelectObject(dc, demoApp.darkPen);
    for (const TickEntry& entry : ticks) {
        if (entry.kind != kScaleLabel)
            continue;
        Line(dc, left + 6, left + 16, entry.y);
        Label(dc, right - 6, entry.y - 7, entry);
    }

    SelectClipRgn(dc, upperBandClip);
    for (const TickEntry& entry : ticks) {
        if (entry.kind != kNearAbove)
            continue;
        Label(dc, right - 6, entry.y - 7, entry);
        Line(dc, left + 6, left + 13, entry.y);
    }

    SelectClipRgn(dc, nullptr);
    SelectObject(dc, demoApp.nullPen);
    SelectObject(dc, demoApp.brownBrush);
    Rectangle(dc, left + 2, groundY, right - 2, bottom);

    // Near ticks below are drawn over the ground block.
    SelectObject(dc, demoApp.darkPen);
    SelectClipRgn(dc, nearGround == 1 ? lowerGroundClip : lowerBandClip);
    for (const TickEntry& entry : ticks) {
        if (entry.kind != kNearBelow)
            continue;
        Label(dc, right - 6, entry.y - 7, entry);
        Line(dc, left + 6, left + 13, entry.y);
    }

    SelectClipRgn(dc, nullptr);
    if (markerY != -1) {
        SelectObject(dc, demoApp.thinBluePen);
        Line(dc, left + 3, right - 3, markerY);
    }

    // The brown brush stays selected in the surface; nothing else draws with its brush.
    SelectObject(dc, previousFont);
    SelectObject(dc, previousPen);
    SetBkMode(dc, previousMode);
    SetTextAlign(dc, previousAlign);
    SetTextColor(dc, previousColour);
}
