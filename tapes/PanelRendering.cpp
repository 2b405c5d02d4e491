// Tape start-up, the off-screen surfaces and clip regions, and the panel paint path.
#include <cmath>
#include <string>

#include "app/DemoApp.h"
#include "app/ExperimentMode.h"
#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "resources/Pictures.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/TapeDrawing.h"
#include "tapes/TapeObjects.h"

DrawingSurface altitudeSurface;
DrawingSurface readoutSurface;

HRGN clipRegion1;
HRGN clipRegion2;
HRGN clipRegion3;
HRGN readoutDigitsClip;
HRGN upperBandClip;
HRGN lowerBandClip;
HRGN lowerGroundClip;

namespace {

constexpr int kPanelCount = 4;
const int32_t kTickSteps[] = {100, 50, 10};

// The flags a tape shows while its flight data is lost: a red-framed black box with the
// quantity's name over the tape's readout, as flight displays flag failed data.

constexpr COLORREF kFlagColour = RGB(250, 60, 60);
constexpr int kFlagHalfWidth = 24;
constexpr int kFlagHalfHeight = 12;
constexpr int kAltitudeFlagHalfHeight = 18;  // the altitude readout's drum is 34 rows high

void DrawFlag(const DemoApp& app, HDC dc, const Rect& box, const char* name) {
    const DrawingStateSaver saved(dc);
    SelectObject(dc, app.redPen);
    SelectObject(dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, app.tapeFont16);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kFlagColour);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOutA(dc, (box.left + box.right) / 2, (box.top + box.bottom) / 2 + 6, name,
             int(std::char_traits<char>::length(name)));
}

Rect FlagAround(int centreX, int centreY, int halfHeight = kFlagHalfHeight) {
    return Rect(centreX - kFlagHalfWidth, centreY - halfHeight, centreX + kFlagHalfWidth, centreY + halfHeight);
}

// Everything a panel's picture depends on besides its pictures: for the airspeed pair the
// airspeed and acceleration (panel 1 shows the trend bar panel 0 works out), for the altitude
// pair the altitude and vertical speed in whole feet; and which of them are lost. DrawPanel
// draws from it alone, and a tick redraws a panel only when it changed.
struct PanelInputs {
    float first = 0, second = 0;
    bool firstLost = false, secondLost = false;
    bool operator==(const PanelInputs&) const = default;
};
// The inputs of each panel's last draw by a tick; unset once a paint drew it, since a paint
// may cover only part of a panel.
PanelInputs drawnInputs[kPanelCount];
bool drawnByTick[kPanelCount];

// Where the two altitude tapes are placed; their size is the altitude surface's.
Rect nonLinearAltitudeArea;
Rect conventionalAltitudeArea;

DrawingSurface CreateSurface(HDC reference, int width, int height) {
    DrawingSurface surface;
    surface.dc = CreateCompatibleDC(nullptr);
    surface.bitmap = CreateCompatibleBitmap(reference, width, height);
    surface.previousBitmap = SelectObject(surface.dc, surface.bitmap);
    return surface;
}

// The altitude tapes and the indicator get whole feet (and whole feet per minute).
float WholeFeet(float value) { return std::trunc(value); }

int PanelIndex(const DemoApp& app, HWND window) {
    for (int i = 0; i < kPanelCount; ++i) {
        if (app.panelWindows[i] == window)
            return i;
    }
    return 0;
}

// A surface filled with one brush, the context's state put back.
void FillSurface(const DrawingSurface& surface, HBRUSH brush, const Rect& area) {
    const DrawingStateSaver saved(surface.dc);
    SelectObject(surface.dc, brush);
    PatBlt(surface.dc, 0, 0, area.Width(), area.Height(), PATCOPY);
}

PanelInputs InputsOf(const DemoApp& app, int index) {
    const FlightState& f = app.flight;
    const sources::QuantityFlags& lost = app.flightLost;
    if (index < 2)
        return PanelInputs{f.airspeed, f.acceleration, lost.airspeed, lost.airspeed};
    return PanelInputs{WholeFeet(f.altitude), WholeFeet(f.verticalSpeed), lost.altitude, lost.verticalSpeed};
}

}  // namespace

void DemoApp::ConfigureTapes(HINSTANCE appInstance) {
    instance = appInstance;
    ApplyResetPreset();
    if (flight.timerId != -1)
        ToggleClock();

    airspeedArea = Rect(0, 0, 145, 380);
    conventionalAirspeedArea = Rect(0, panelHeight + 1, 145, panelHeight + 381);

    FillBuiltInAirspeedConfig(nonLinearAirspeedConfig, kNonLinearLinearZoneHeight);
    FillBuiltInAirspeedConfig(conventionalAirspeedConfig, kConventionalLinearZoneHeight);

    nonLinearAirspeedTape.background = airspeedTapeBitmap;
    nonLinearAirspeedTape.config = nonLinearAirspeedConfig;
    const Rect& tapeRect = nonLinearAirspeedTape.config.tapeRect;
    nonLinearAirspeedTape.centreY = (tapeRect.top + tapeRect.bottom) / 2;

    conventionalAirspeedTape.Build(airspeedTapeBitmap, conventionalAirspeedConfig);

    // Starting from an empty list keeps a repeated start-up from listing the steps twice.
    nonLinearAirspeedTape.tickSteps.Clear();
    for (int32_t step : kTickSteps)
        nonLinearAirspeedTape.tickSteps.Append(step);

    // Each the size of the tape pictures; the non-linear one where its panel shows it.
    auto tapeAt = [](int left, int top) {
        return Rect(left, top, left + pictures::kTapeWidth, top + pictures::kTapeHeight);
    };
    nonLinearAltitudeArea = tapeAt(kAltitudeCopyX, kAltitudeCopyY);
    conventionalAltitudeArea = tapeAt(windowWidth - 105, panelHeight + 11);

    HDC windowDc = GetDC(mainWindow);
    nonLinearAltitudeTape.Init(windowDc, Rect(0, 0, nonLinearAltitudeArea.Width(), nonLinearAltitudeArea.Height()),
                               nlAltitudeTapeBitmap);
    nonLinearAltitudeTape.Update(WholeFeet(flight.altitude));
    conventionalAltitudeTape.Init(windowDc,
                                  Rect(0, 0, conventionalAltitudeArea.Width(), conventionalAltitudeArea.Height()),
                                  altitudeTapeBitmap);
    conventionalAltitudeTape.Update(WholeFeet(flight.altitude));

    altitudeSurface = CreateSurface(windowDc, nonLinearAltitudeArea.Width(), nonLinearAltitudeArea.Height());
    readoutSurface = CreateSurface(windowDc, pictures::kBoxWidth, pictures::kBoxHeight);
    ReleaseDC(mainWindow, windowDc);
}

void DemoApp::CreateAirspeedSurfaceAndClipRegions() {
    HDC windowDc = GetDC(mainWindow);
    airspeedSurface = CreateSurface(windowDc, airspeedArea.Width(), airspeedArea.Height());
    ReleaseDC(mainWindow, windowDc);

    // Panel 1 may be painted before panel 0 has rendered: start from the panel's own grey.
    FillSurface(airspeedSurface, lightGreyBrush, airspeedArea);

    const AirspeedTapeConfig& record = nonLinearAirspeedConfig;
    const int l = record.tapeRect.left;
    const int r = record.tapeRect.right;
    const int c = (record.tapeRect.top + record.tapeRect.bottom) / 2;
    const int h = record.readoutHeight;
    const int z = record.linearZoneHeight;
    clipRegion1 = CreateRectRgn(l + 44, c - 6, r - 5, c + 6);
    clipRegion2 = CreateRectRgn(l + 4, c - h / 2 - z + 1, r - 4, c - h / 2 - 3);
    clipRegion3 = CreateRectRgn(l + 4, c + h / 2 + 2, r - 4, c + h / 2 + z + 1);

    const int w = nonLinearAltitudeArea.Width();
    const int m = nonLinearAltitudeArea.Height() / 2;
    const int b = nonLinearAltitudeArea.bottom;
    readoutDigitsClip = CreateRectRgn(37, m - 16, w - 7, m + 16);
    upperBandClip = CreateRectRgn(5, m - 81, w - 6, m - 22);
    lowerBandClip = CreateRectRgn(5, m + 24, w - 6, m + 81);
    lowerGroundClip = CreateRectRgn(5, m + 24, w - 6, b - 4);
}

void DemoApp::PaintPanel(HWND window, HDC dc) {
    const int index = PanelIndex(*this, window);
    const DrawingStateSaver saved(dc);
    SelectPaintDefaults(dc);
    SelectObject(dc, blackPen);
    SelectObject(dc, lightGreyBrush);
    const Rect& panel = panelRects[index];
    PatBlt(dc, 0, 0, panel.Width(), panel.Height(), PATCOPY);
    DrawPanel(index, dc);
    drawnByTick[index] = false;
}

void DemoApp::RefreshPanel(HWND window) {
    const int index = PanelIndex(*this, window);
    // A tick that changes nothing the panel shows leaves its picture as it is.
    const PanelInputs inputs = InputsOf(*this, index);
    if (drawnByTick[index] && drawnInputs[index] == inputs)
        return;
    drawnInputs[index] = inputs;
    drawnByTick[index] = true;
    HDC dc = GetDC(window);
    {
        const DrawingStateSaver saved(dc);
        SelectPaintDefaults(dc);
        DrawPanel(index, dc);
    }
    // Released to the window it came from, so a stray handle cannot leak the context.
    ReleaseDC(window, dc);
}

void DemoApp::DrawPanel(int index, HDC dc) {
    const PanelInputs in = InputsOf(*this, index);
    if (in.firstLost) {
        DrawBlankTape(index, dc);
    } else {
        switch (index) {
        case 0:
            nonLinearAirspeedTape.Update(in.first, in.second);
            nonLinearAirspeedTape.Render(airspeedSurface.dc, airspeedArea);
            BitBlt(dc, kAirspeedCopyX, kAirspeedCopyY, airspeedArea.Width(), airspeedArea.Height(),
                   airspeedSurface.dc, 0, 0, SRCCOPY);
            break;
        case 1:
            conventionalAirspeedTape.Update(in.first);
            conventionalAirspeedTape.Render(in.first, airspeedSurface.dc);
            BitBlt(dc, kAirspeedCopyX, kAirspeedCopyY, conventionalAirspeedArea.Width(),
                   conventionalAirspeedArea.Height(), airspeedSurface.dc, 0, 0, SRCCOPY);
            break;
        case 2:
            nonLinearAltitudeTape.Update(in.first);
            nonLinearAltitudeTape.Render(altitudeSurface.dc);
            BitBlt(dc, kAltitudeCopyX, kAltitudeCopyY, nonLinearAltitudeArea.Width(), nonLinearAltitudeArea.Height(),
                   altitudeSurface.dc, 0, 0, SRCCOPY);
            break;
        case 3:
            conventionalAltitudeTape.Update(in.first);
            conventionalAltitudeTape.Render(altitudeSurface.dc);
            BitBlt(dc, kAltitudeCopyX, kAltitudeCopyY, conventionalAltitudeArea.Width(),
                   conventionalAltitudeArea.Height(), altitudeSurface.dc, 0, 0, SRCCOPY);
            break;
        default:
            break;
        }
    }
    if (index == 2) {
        // The indicator's box sits where altitude and vertical speed put it: without both, it
        // gives way to the V/S flag beside the readout.
        if (!in.firstLost && !in.secondLost)
            nonLinearAltitudeTape.Overlay(dc, in.first, in.second, kAltitudeCopyX, kAltitudeCopyY);
        // The brown bar under the tape; the caller's restore undoes these selections.
        SelectObject(dc, nullPen);
        SelectObject(dc, brownBrush);
        Rectangle(dc, 120, 374, 180, 379);
    }
    if (in.firstLost || in.secondLost)
        DrawFailureFlags(index, dc);
    DrawExperimentOverPanel(index, dc);
}

// A lost quantity's tape: its empty picture, no scale, no readout.
void DemoApp::DrawBlankTape(int index, HDC dc) {
    if (index < 2) {
        const Rect& tape = (index == 0 ? nonLinearAirspeedConfig : conventionalAirspeedConfig).tapeRect;
        FillSurface(airspeedSurface, lightGreyBrush, airspeedArea);
        CopyPicture(airspeedSurface.dc, tape, airspeedTapeBitmap);
        BitBlt(dc, kAirspeedCopyX, kAirspeedCopyY, airspeedArea.Width(), airspeedArea.Height(), airspeedSurface.dc,
               0, 0, SRCCOPY);
        return;
    }
    const Rect& area = index == 2 ? nonLinearAltitudeArea : conventionalAltitudeArea;
    CopyPicture(altitudeSurface.dc, Rect(0, 0, area.Width(), area.Height()),
                index == 2 ? nlAltitudeTapeBitmap : altitudeTapeBitmap);
    BitBlt(dc, kAltitudeCopyX, kAltitudeCopyY, area.Width(), area.Height(), altitudeSurface.dc, 0, 0, SRCCOPY);
}

void DemoApp::DrawFailureFlags(int index, HDC dc) {
    const PanelInputs in = InputsOf(*this, index);
    if (index == 0 || index == 1) {
        const Rect& tape = (index == 0 ? nonLinearAirspeedConfig : conventionalAirspeedConfig).tapeRect;
        DrawFlag(*this, dc, FlagAround((tape.left + tape.right) / 2, kAirspeedCopyY + (tape.top + tape.bottom) / 2),
                 "SPD");
        return;
    }
    const int centreY = kAltitudeCopyY + pictures::kTapeHeight / 2;
    if (in.firstLost)
        DrawFlag(*this, dc, FlagAround(kAltitudeCopyX + pictures::kTapeWidth / 2, centreY, kAltitudeFlagHalfHeight),
                 "ALT");
    if (index != 2 || !(in.firstLost || in.secondLost))
        return;
    // The indicator's last box is cleared, and the V/S flag stands beside the readout, where
    // the next box's drawing clears it in turn.
    if (vsiPrevBox.right > vsiPrevBox.left) {
        const DrawingStateSaver saved(dc);
        SelectObject(dc, lightGreyBrush);
        PatBlt(dc, kAltitudeCopyX + vsiPrevBox.left, kAltitudeCopyY + vsiPrevBox.top, vsiPrevBox.Width(),
               vsiPrevBox.Height(), PATCOPY);
    }
    vsiPrevBox = Rect(-pictures::kBoxWidth, pictures::kTapeHeight / 2 - pictures::kBoxHeight / 2, 0,
                      pictures::kTapeHeight / 2 + pictures::kBoxHeight / 2);
    DrawFlag(*this, dc,
             Rect(kAltitudeCopyX + vsiPrevBox.left, kAltitudeCopyY + vsiPrevBox.top, kAltitudeCopyX + vsiPrevBox.right,
                  kAltitudeCopyY + vsiPrevBox.bottom),
             "V/S");
}
