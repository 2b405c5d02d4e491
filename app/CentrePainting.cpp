// The main window's own picture: centre column, band between the halves, labels, limits,
// logo and titles.
#include <cstring>

#include "app/DemoApp.h"
#include "app/ExperimentMode.h"
#include "flight/FormatSignificant.h"
#include "resources/Pictures.h"
#include "tapes/TapeDrawing.h"

namespace {

constexpr int kLimitDigits = 4;

constexpr const char* kMakerName = "Quorlan";
constexpr const char* kTopTitle = "Zeltra Display";
constexpr const char* kCopyrightLine = "Copyright (C) 2026 Quorlan Avionics";
constexpr const char* kPatentLine = "Worldwide patent pending";
constexpr const char* kBottomTitle = "Conventional Display";
constexpr int kLabelGap = 10;  // from a bar's label to the bar

// A constant text, written through the application's scratch buffer as every label is.
void Text(DemoApp& app, HDC dc, int x, int y, const char* s) {
    std::strcpy(app.textBuffer, s);
    TextOutA(dc, x, y, app.textBuffer, int(std::strlen(app.textBuffer)));
}

// The grey centre column and band between the halves, with a black line along each edge of
// the band.
void PaintBackground(const DemoApp& app, HDC dc) {
    const Rect& centre = app.centreRect;
    const int W = app.clientWidth;
    const int PB = app.panelRects[0].bottom;
    const int BT = app.panelRects[1].top;
    SelectObject(dc, app.mediumGreyBrush);
    PatBlt(dc, centre.left, centre.top, centre.right - centre.left, centre.bottom - centre.top, PATCOPY);
    PatBlt(dc, 0, PB, W, BT - PB, PATCOPY);

    SelectObject(dc, app.blackPen);
    HorizontalLine(dc, 0, W, PB + 1);
    HorizontalLine(dc, 0, W, BT - 1);
}

// What the value bars show beside them, placed by the bars: the zero line of the two signed
// bars (ticks beside them, a line between them), each bar's label and the signed bars' limits.
void PaintBarScales(DemoApp& app, HDC dc) {
    const Rect& airspeedBar = app.valueBarRects[1];
    const Rect& accelerationBar = app.valueBarRects[0];
    const Rect& climbBar = app.valueBarRects[2];
    const Rect& altitudeBar = app.valueBarRects[3];
    const int AT = accelerationBar.top;
    const int AH = accelerationBar.bottom - accelerationBar.top;
    const int YZ = AT + AH / 2;

    SelectObject(dc, app.blackPen);
    HorizontalLine(dc, accelerationBar.left - 6, accelerationBar.left, YZ);
    HorizontalLine(dc, accelerationBar.right + 5, climbBar.left - 3, YZ);
    HorizontalLine(dc, climbBar.right + 3, climbBar.right + 9, YZ);

    SelectObject(dc, app.verticalLabelFont);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    SetTextColor(dc, app.labelTextColour);
    Text(app, dc, airspeedBar.left - kLabelGap, YZ, "Airspeed");
    Text(app, dc, accelerationBar.left - kLabelGap, YZ, "Acceleration rate");
    Text(app, dc, climbBar.left - kLabelGap, YZ + 5, "Vertical speed");
    Text(app, dc, altitudeBar.left - kLabelGap, YZ, "Altitude");

    SelectObject(dc, app.labelFont);
    char limit[20] = "";
    FormatSignificant(app.flight.maxAcceleration, kLimitDigits, limit);
    const int maxClimb = int(app.flight.maxVerticalSpeed);
    char* buffer = app.textBuffer;
    auto limitText = [&](int x, int y, int length) { TextOutA(dc, x, y, buffer, length); };
    limitText(accelerationBar.right - 5, AT + AH + 15, wsprintfA(buffer, "-%s", limit));
    limitText(accelerationBar.right - 5, AT - 6, wsprintfA(buffer, "+%s", limit));
    limitText(climbBar.left + 5, AT + AH + 15, wsprintfA(buffer, "-%d", maxClimb));
    limitText(climbBar.left + 5, AT - 6, wsprintfA(buffer, "+%d", maxClimb));
}

// The maker's logo in the upper half and the titles of both halves.
void PaintLogoAndTitles(DemoApp& app, HDC dc) {
    const int MX = (app.centreRect.left + app.centreRect.right) / 2;
    const int PT = app.panelRects[0].top;
    const int PB = app.panelRects[0].bottom;
    const int BT = app.panelRects[1].top;
    const int logoLeft = MX - 99;
    const int logoTop = (PT + PB) / 2 - 58;
    CopyPicture(dc, Rect(logoLeft, logoTop, logoLeft + pictures::kLogoWidth, logoTop + pictures::kLogoHeight),
                app.logoBitmap);

    SetTextColor(dc, RGB(0, 0, 0));
    SelectObject(dc, app.titleFont);
    Text(app, dc, MX, 25, kMakerName);
    Text(app, dc, MX, 45, kTopTitle);
    SelectObject(dc, app.labelFont);
    Text(app, dc, MX, 65, kCopyrightLine);
    Text(app, dc, MX, 85, kPatentLine);
    SelectObject(dc, app.titleFont);
    Text(app, dc, MX, BT + 35, kBottomTitle);
}

}  // namespace

void DemoApp::PaintCentre(HDC dc) {
    const DrawingStateSaver saved(dc);
    SelectPaintDefaults(dc);
    PaintBackground(*this, dc);
    PaintBarScales(*this, dc);
    PaintLogoAndTitles(*this, dc);
    DrawExperimentOverCentre(dc);
}
