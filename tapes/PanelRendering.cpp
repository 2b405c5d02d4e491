// Panel paint path and tape start-up (first version: surfaces, regions and a plain panel).
#include "app/DemoApp.h"
#include "tapes/PanelSurfaces.h"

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

DrawingSurface CreateSurface(HDC reference, int width, int height) {
    DrawingSurface surface;
    surface.dc = CreateCompatibleDC(nullptr);
    surface.bitmap = CreateCompatibleBitmap(reference, width, height);
    surface.previousBitmap = SelectObject(surface.dc, surface.bitmap);
    return surface;
}

int PanelIndex(const DemoApp& app, HWND window) {
    for (int i = 0; i < 4; ++i) {
        if (app.panelWindows[i] == window) return i;
    }
    return 0;
}

}  // namespace

void DemoApp::ConfigureTapes(HINSTANCE appInstance) {
    instance = appInstance;
    ApplyResetPreset();
    if (flight.timerId != -1) ToggleClock();
    airspeedArea = Rect(0, 0, 145, 380);
    conventionalAirspeedArea = Rect(0, panelHeight + 1, 145, panelHeight + 381);

    HDC windowDc = GetDC(mainWindow);
    altitudeSurface = CreateSurface(windowDc, 59, 362);
    readoutSurface = CreateSurface(windowDc, 87, 18);
    ReleaseDC(mainWindow, windowDc);
}

void DemoApp::CreateAirspeedSurfaceAndClipRegions() {
    HDC windowDc = GetDC(mainWindow);
    airspeedSurface = CreateSurface(windowDc, 145, 380);
    ReleaseDC(mainWindow, windowDc);

    clipRegion1 = CreateRectRgn(84, 185, 94, 197);
    clipRegion2 = CreateRectRgn(44, 113, 95, 181);
    clipRegion3 = CreateRectRgn(44, 200, 95, 271);
    readoutDigitsClip = CreateRectRgn(37, 165, 52, 197);
    upperBandClip = CreateRectRgn(5, 100, 53, 159);
    lowerBandClip = CreateRectRgn(5, 205, 53, 262);
    lowerGroundClip = CreateRectRgn(5, 205, 53, 370);
}

void DemoApp::PaintPanel(HWND window, HDC dc) {
    const int index = PanelIndex(*this, window);
    const UINT oldAlign = SetTextAlign(dc, TA_BASELINE);
    const COLORREF oldColour = SetTextColor(dc, defaultTextColour);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const HPEN oldPen = SelectObject(dc, defaultPen);
    const HBRUSH oldBrush = SelectObject(dc, defaultBrush);
    const HFONT oldFont = SelectObject(dc, defaultFont);

    SelectObject(dc, blackPen);
    SelectObject(dc, lightGreyBrush);
    const Rect& r = panelRects[index];
    PatBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, PATCOPY);
    DrawPanel(index, dc);

    SetTextAlign(dc, oldAlign);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
}

void DemoApp::RefreshPanel(HWND window) {
    const int index = PanelIndex(*this, window);
    HDC dc = GetDC(window);
    DrawPanel(index, dc);
    ReleaseDC(panelWindows[index], dc);
}

void DemoApp::DrawPanel(int, HDC) {}
