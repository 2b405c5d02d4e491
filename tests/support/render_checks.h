#pragma once
// Helpers shared by the tape picture tests of three folders: the application started in
// the headless host, the surfaces the tapes draw into, the tapes' colours, ink tests by
// colour and checks of where text lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "app/DemoApp.h"
#include "platform/gdi.h"
#include "platform/host.h"
#include "support/app_fixture.h"
#include "support/pixels.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/TapeBase.h"
#include "tapes/TapeObjects.h"

namespace render_checks {

constexpr uint32_t kLightGrey = SurfaceRgb(230, 230, 230);
constexpr uint32_t kTapeBody = SurfaceRgb(100, 100, 95);
constexpr uint32_t kDarkPen = SurfaceRgb(10, 10, 10);
constexpr uint32_t kRed = SurfaceRgb(220, 10, 10);      // the red band
constexpr uint32_t kGreen = SurfaceRgb(10, 220, 10);    // the green band
constexpr uint32_t kWhite = SurfaceRgb(240, 240, 240);  // the pale grey band
constexpr uint32_t kBluePen = SurfaceRgb(60, 60, 250);
constexpr uint32_t kRedPen = SurfaceRgb(250, 60, 60);
constexpr uint32_t kTrendFill = SurfaceRgb(128, 128, 128);  // inside the trend bar
constexpr uint32_t kBrown = SurfaceRgb(128, 64, 0);         // the ground and the bar below it

// The started application (AppTest) and the surfaces its tapes draw into.
class StartedApp : public AppTest {
protected:
    static const Surface& Pixels(HBITMAP bitmap) {
        const Surface* surface = gdi::BitmapSurface(bitmap);
        EXPECT_NE(surface, nullptr);
        static const Surface empty;
        return surface ? *surface : empty;
    }
    static const Surface& AirspeedSurface() { return Pixels(demoApp.airspeedSurface.bitmap); }
    static const Surface& AltitudeSurface() { return Pixels(altitudeSurface.bitmap); }
    // Either altitude tape updated for an altitude and drawn into the altitude surface.
    static const Surface& DrawAltitudeTape(TapeBase& tape, float altitude) {
        tape.Update(altitude);
        tape.Render(altitudeSurface.dc);
        return AltitudeSurface();
    }
};

// Light text: every channel higher than the white band's 240. Dark text: every channel low.
// Readout text: a strong red channel, which neither the black window nor its green
// hatching has (search the window only: its bevel is light grey).
inline bool IsLightInk(uint32_t p) { return std::min({Red(p), Green(p), Blue(p)}) >= 245; }
inline bool IsDarkInk(uint32_t p) { return std::max({Red(p), Green(p), Blue(p)}) <= 40; }
inline bool IsReadoutInk(uint32_t p) { return Red(p) >= 100; }
// The cream label colour R253 G252 B215 and the white readout colour both qualify.
inline bool IsCreamInk(uint32_t p) { return Red(p) >= 200 && Green(p) >= 200; }

// Text drawn with TA_RIGHT at x ends its ink at x or up to two columns before it.
inline void ExpectRightEdge(RECT ink, int x, const std::string& what) {
    EXPECT_FALSE(Empty(ink)) << what << ": no ink";
    EXPECT_LE(ink.right, x) << what << " " << DescribeRect(ink);
    EXPECT_GE(ink.right, x - 2) << what << " " << DescribeRect(ink);
}

// Text drawn with TA_TOP at y: digits start a few rows below the cell top and end above
// the cell's baseline (ascent 11 at height 12).
inline void ExpectTopAligned12(RECT ink, int y, const std::string& what) {
    EXPECT_FALSE(Empty(ink)) << what << ": no ink";
    EXPECT_GE(ink.top, y + 1) << what << " " << DescribeRect(ink);
    EXPECT_LE(ink.top, y + 4) << what << " " << DescribeRect(ink);
    EXPECT_GE(ink.bottom, y + 9) << what << " " << DescribeRect(ink);
    EXPECT_LE(ink.bottom, y + 12) << what << " " << DescribeRect(ink);
}

// Text drawn with TA_RIGHT | TA_TOP at (x, y), as the tapes draw their labels.
inline void ExpectTopRightText(RECT ink, int x, int y, const std::string& what) {
    ExpectRightEdge(ink, x, what);
    ExpectTopAligned12(ink, y, what);
}

// Text drawn with TA_BASELINE at y: digits sit on the baseline.
inline void ExpectOnBaseline(RECT ink, int y, const std::string& what) {
    EXPECT_FALSE(Empty(ink)) << what << ": no ink";
    EXPECT_GE(ink.bottom, y - 1) << what << " " << DescribeRect(ink);
    EXPECT_LE(ink.bottom, y + 1) << what << " " << DescribeRect(ink);
}

// Puts settings and a pen that no tape uses into dc, runs draw, and checks that the text
// alignment, colour and mode, the pen and the font are back and that every object the
// drawing made is gone again.
inline void ExpectContextRestored(HDC dc, const std::function<void()>& draw) {
    SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, OPAQUE);
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    const HPEN oldPen = SelectObject(dc, pen);
    const HFONT oldFont = SelectObject(dc, demoApp.titleFont);
    const gdi::ObjectCounts before = gdi::LiveObjects();

    draw();

    EXPECT_EQ(GetTextAlign(dc), TA_CENTER | TA_BOTTOM);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(SelectObject(dc, oldPen), pen);
    EXPECT_EQ(SelectObject(dc, oldFont), demoApp.titleFont);
    EXPECT_EQ(gdi::LiveObjects().Total(), before.Total());
    DeleteObject(pen);
}

}  // namespace render_checks
