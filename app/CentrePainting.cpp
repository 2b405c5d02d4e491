// The main window's own picture: centre column, band between the halves, labels, limits,
// logo and titles.
#include <cstring>

#include "app/DemoApp.h"
#include "flight/FormatSignificant.h"
#include "resources/Pictures.h"

namespace {

constexpr int kLimitDigits = 4;

constexpr const char* kMakerName = "Quorlan";
constexpr const char* kTopTitle = "Zeltra Display";
constexpr const char* kCopyrightLine = "Copyright (C) 2026 Quorlan Avionics";
constexpr const char* kPatentLine = "Worldwide patent pending";
constexpr const char* kBottomTitle = "Conventional Display";

}  // namespace

void DemoApp::PaintCentre(HDC dc) {
    const int W = clientWidth;
    const int CL = centreRect.left;
    const int CT = centreRect.top;
    const int CR = centreRect.right;
    const int CB = centreRect.bottom;
    const int MX = (CL + CR) / 2;
    const int PT = panelRects[0].top;
    const int PB = panelRects[0].bottom;
    const int BT = panelRects[1].top;
    // The signed bars' zero line and limits, and every bar's label, follow the bars.
    const Rect& airspeedBar = valueBarRects[1];
    const Rect& accelerationBar = valueBarRects[0];
    const Rect& climbBar = valueBarRects[2];
    const Rect& altitudeBar = valueBarRects[3];
    const int AT = accelerationBar.top;
    const int AH = accelerationBar.bottom - accelerationBar.top;
    const int YZ = AT + AH / 2;
    constexpr int kLabelGap = 10;  // from a label's baseline to its bar

    auto text = [&](int x, int y, const char* s) {
        std::strcpy(textBuffer, s);
        TextOutA(dc, x, y, textBuffer, int(std::strlen(textBuffer)));
    };

    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    const COLORREF oldColour = SetTextColor(dc, defaultTextColour);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const HPEN oldPen = SelectObject(dc, defaultPen);
    const HBRUSH oldBrush = SelectObject(dc, defaultBrush);
    const HFONT oldFont = SelectObject(dc, defaultFont);

    SelectObject(dc, mediumGreyBrush);
    PatBlt(dc, CL, CT, CR - CL, CB - CT, PATCOPY);
    PatBlt(dc, 0, PB, W, BT - PB, PATCOPY);

    SelectObject(dc, blackPen);
    MoveToEx(dc, 0, PB + 1, nullptr);
    LineTo(dc, W, PB + 1);
    MoveToEx(dc, 0, BT - 1, nullptr);
    LineTo(dc, W, BT - 1);

    // Zero line of the two signed bars: ticks beside them and a line between them.
    MoveToEx(dc, accelerationBar.left - 6, YZ, nullptr);
    LineTo(dc, accelerationBar.left, YZ);
    MoveToEx(dc, accelerationBar.right + 5, YZ, nullptr);
    LineTo(dc, climbBar.left - 3, YZ);
    MoveToEx(dc, climbBar.right + 3, YZ, nullptr);
    LineTo(dc, climbBar.right + 9, YZ);

    SelectObject(dc, verticalLabelFont);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    SetTextColor(dc, labelTextColour);
    text(airspeedBar.left - kLabelGap, YZ, "Airspeed");
    text(accelerationBar.left - kLabelGap, YZ, "Acceleration rate");
    text(climbBar.left - kLabelGap, YZ + 5, "Vertical speed");
    text(altitudeBar.left - kLabelGap, YZ, "Altitude");

    SelectObject(dc, labelFont);
    char limit[20] = "";
    FormatSignificant(flight.maxAcceleration, kLimitDigits, limit);
    const int maxClimb = int(flight.maxVerticalSpeed);
    auto limitText = [&](int x, int y, int length) { TextOutA(dc, x, y, textBuffer, length); };
    limitText(accelerationBar.right - 5, AT + AH + 15, wsprintfA(textBuffer, "-%s", limit));
    limitText(accelerationBar.right - 5, AT - 6, wsprintfA(textBuffer, "+%s", limit));
    limitText(climbBar.left + 5, AT + AH + 15, wsprintfA(textBuffer, "-%d", maxClimb));
    limitText(climbBar.left + 5, AT - 6, wsprintfA(textBuffer, "+%d", maxClimb));

    HDC logoDc = CreateCompatibleDC(dc);
    const HBITMAP displaced = SelectObject(logoDc, logoBitmap);
    BitBlt(dc, MX - 99, (PT + PB) / 2 - 58, pictures::kLogoWidth, pictures::kLogoHeight, logoDc, 0, 0, SRCCOPY);
    SelectObject(logoDc, displaced);
    DeleteDC(logoDc);

    SetTextColor(dc, RGB(0, 0, 0));
    SelectObject(dc, titleFont);
    text(MX, 25, kMakerName);
    text(MX, 45, kTopTitle);
    SelectObject(dc, labelFont);
    text(MX, 65, kCopyrightLine);
    text(MX, 85, kPatentLine);
    SelectObject(dc, titleFont);
    text(MX, BT + 35, kBottomTitle);

    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
}
