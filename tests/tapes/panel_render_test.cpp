// How the tapes' surfaces reach the four panels: copy positions, the brown bar, what a
// clock tick leaves alone and what the shared airspeed surface carries between panels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "support/render_checks.h"

using namespace render_checks;

namespace {

constexpr uint32_t kMagenta = SurfaceRgb(255, 0, 255);

class PanelRendering : public StartedApp {
protected:
    static const Surface& Screen() { return appfixture::MainPicture(); }
    static POINT Origin(int panel) {
        return POINT{demoApp.panelRects[panel].left, demoApp.panelRects[panel].top};
    }
    // Pixel (x, y) of a panel in the main window's picture.
    static uint32_t PanelPixel(int panel, int x, int y) {
        const POINT o = Origin(panel);
        return Screen().Row(o.y + y)[o.x + x];
    }
    // True when width x height pixels of the panel at (x, y) equal the surface's from (0, 0).
    static bool PanelShows(int panel, int x, int y, const Surface& surface, int width, int height) {
        const POINT o = Origin(panel);
        for (int row = 0; row < height; ++row) {
            const uint32_t* from = surface.Row(row);
            if (!std::equal(from, from + width, Screen().Row(o.y + y + row) + o.x + x)) {
                ADD_FAILURE() << "panel " << panel << " row " << y + row << " differs";
                return false;
            }
        }
        return true;
    }
    static void Scribble(int panel, RECT area) {
        HDC dc = GetDC(demoApp.panelWindows[panel]);
        const HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &area, brush);
        DeleteObject(brush);
        ReleaseDC(demoApp.panelWindows[panel], dc);
    }
};

TEST_F(PanelRendering, EachPanelCopiesItsSurfaceToItsPlace) {
    PictureOnFailure picture(Screen(), "panels");
    // After each refresh the surface still holds what was just copied.
    demoApp.RefreshPanel(demoApp.panelWindows[0]);
    EXPECT_TRUE(PanelShows(0, 0, 2, AirspeedSurface(), 145, 378));
    demoApp.RefreshPanel(demoApp.panelWindows[1]);
    EXPECT_TRUE(PanelShows(1, 0, 2, AirspeedSurface(), 145, 378));
    demoApp.RefreshPanel(demoApp.panelWindows[2]);
    EXPECT_TRUE(PanelShows(2, 120, 12, AltitudeSurface(), 59, 362));
    demoApp.RefreshPanel(demoApp.panelWindows[3]);
    EXPECT_TRUE(PanelShows(3, 120, 12, AltitudeSurface(), 59, 362));
}

TEST_F(PanelRendering, OnlyTheNonLinearAltitudePanelHasTheBrownBar) {
    PictureOnFailure picture(Screen(), "brown_bar");
    for (int x = 120; x < 180; ++x) {
        for (int y = 374; y < 379; ++y) {
            ASSERT_EQ(PanelPixel(2, x, y), kBrown) << x << ", " << y;
            ASSERT_EQ(PanelPixel(3, x, y), kLightGrey) << x << ", " << y;
        }
    }
    EXPECT_EQ(PanelPixel(2, 119, 376), kLightGrey);
    EXPECT_EQ(PanelPixel(2, 180, 376), kLightGrey);
    EXPECT_EQ(PanelPixel(2, 150, 379), kLightGrey);
}

TEST_F(PanelRendering, AClockTickLeavesTheTopRowsOfTheAirspeedPanels) {
    Scribble(0, RECT{0, 0, 220, 2});
    Scribble(1, RECT{0, 0, 220, 2});
    // The surface's last two rows fall below panel 0, on the band between the halves,
    // whose black line on row 381 they must not reach.
    const std::vector<uint32_t> bandBefore(Screen().Row(380), Screen().Row(382));
    ASSERT_NE(Screen().Row(381)[10], kLightGrey);
    demoApp.OnClockTick();
    EXPECT_EQ(std::vector<uint32_t>(Screen().Row(380), Screen().Row(382)), bandBefore);
    PictureOnFailure picture(Screen(), "tick_top_rows");
    for (int panel : {0, 1}) {
        for (int x = 0; x < 220; ++x) {
            ASSERT_EQ(PanelPixel(panel, x, 0), kMagenta) << panel << ", " << x;
            ASSERT_EQ(PanelPixel(panel, x, 1), kMagenta) << panel << ", " << x;
        }
        // Row 2 is the surface's first row, the light grey.
        EXPECT_EQ(PanelPixel(panel, 10, 2), kLightGrey);
    }
    // A full paint refills them.
    InvalidateRect(demoApp.panelWindows[0], nullptr, FALSE);
    headless::Pump();
    EXPECT_EQ(PanelPixel(0, 10, 0), kLightGrey);
    EXPECT_EQ(PanelPixel(1, 10, 0), kMagenta);
}

TEST_F(PanelRendering, ConventionalAirspeedPanelShowsTheTrendBarOfTheSameTick) {
    // Reset values: 390 kt rising at 5 kt/s, the bar reaching row 86 of the surface.
    demoApp.OnClockTick();
    PictureOnFailure picture(Screen(), "shared_trend");
    EXPECT_EQ(PanelPixel(0, 103, 2 + 150), kTrendFill);
    EXPECT_EQ(PanelPixel(1, 103, 2 + 150), kTrendFill);
    EXPECT_EQ(PanelPixel(1, 103, 2 + 80), kLightGrey);

    // Level flight from here: the bar has no height on either panel after the next tick.
    demoApp.flight.acceleration = 0.0f;
    demoApp.OnClockTick();
    EXPECT_EQ(PanelPixel(0, 103, 2 + 150), kLightGrey);
    EXPECT_EQ(PanelPixel(1, 103, 2 + 150), kLightGrey);
}

TEST_F(PanelRendering, AStrayWindowPaintsAsPanelZeroAndABadIndexDrawsNothing) {
    HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 220, 380);
    const HBITMAP oldBitmap = SelectObject(dc, bitmap);
    const Surface& s = Pixels(bitmap);

    // Reset values at 390 kt: the non-linear tape's red band (500 to 800) starts at row 22;
    // the conventional tape would show green there.
    demoApp.PaintPanel(demoApp.mainWindow, dc);
    PictureOnFailure picture(s, "stray_paint");
    expectPixel(s, 62, 2 + 30, SurfaceRgb(220, 10, 10));
    expectPixel(s, 200, 0, kLightGrey);

    for (int index : {-1, 4, 100}) {
        PatBlt(dc, 0, 0, 220, 380, BLACKNESS);
        demoApp.DrawPanel(index, dc);
        EXPECT_TRUE(Empty(inkBounds(s, RECT{0, 0, 220, 380}, [](uint32_t p) { return p != 0; }))) << index;
    }
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(PanelRendering, PanelPaintPutsTheContextBack) {
    HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, 220, 380);
    const HBITMAP oldBitmap = SelectObject(dc, bitmap);
    const HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    const HPEN oldPen = SelectObject(dc, pen);
    const HBRUSH oldBrush = SelectObject(dc, demoApp.redBrush);
    const HFONT oldFont = SelectObject(dc, demoApp.titleFont);
    SetTextAlign(dc, TA_CENTER);
    SetTextColor(dc, RGB(4, 5, 6));
    SetBkMode(dc, OPAQUE);
    for (int panel = 0; panel < 4; ++panel) {
        SCOPED_TRACE(panel);
        demoApp.PaintPanel(demoApp.panelWindows[panel], dc);
        EXPECT_EQ(GetTextAlign(dc), TA_CENTER);
        EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        EXPECT_EQ(SelectObject(dc, pen), pen);
        EXPECT_EQ(SelectObject(dc, demoApp.redBrush), demoApp.redBrush);
        EXPECT_EQ(SelectObject(dc, demoApp.titleFont), demoApp.titleFont);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(pen);
}

TEST_F(PanelRendering, AltitudeTapesGetWholeFeet) {
    demoApp.flight.altitude = 99.9f;
    demoApp.flight.verticalSpeed = -0.7f;
    demoApp.OnClockTick();
    EXPECT_EQ(altitudeFeet, 99);
    EXPECT_EQ(conventionalAltitudeTape.drumTens, 90);
    // The box sits on the readout: no whole foot of climb or descent.
    EXPECT_EQ(vsiPrevBox.top + 9, 181);
}

TEST_F(PanelRendering, ANewAirspeedSurfaceStartsLightGrey) {
    demoApp.ReleaseSurfaces();
    demoApp.CreateAirspeedSurfaceAndClipRegions();
    const Surface& s = AirspeedSurface();
    ASSERT_EQ(s.width, 145);
    ASSERT_EQ(s.height, 380);
    expectFilled(s, RECT{0, 0, 145, 380}, kLightGrey);
}

}  // namespace
