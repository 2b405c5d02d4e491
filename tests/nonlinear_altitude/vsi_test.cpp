// The vertical speed box beside the non-linear altitude tape: where it goes, what it
// erases and how it is composed on the panel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <string>

#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "support/render_checks.h"

using namespace render_checks;

namespace {

constexpr int kTapeX = 120;
constexpr int kTapeY = 12;
constexpr uint32_t kBlack = SurfaceRgb(0, 0, 0);

// A panel-sized memory context filled with the panel's light grey stands in for panel 2.
class VerticalSpeedBox : public StartedApp {
protected:
    void SetUp() override {
        StartedApp::SetUp();
        panel = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(panel, 220, 380);
        previous = SelectObject(panel, bitmap);
        const HBRUSH brush = SelectObject(panel, demoApp.lightGreyBrush);
        PatBlt(panel, 0, 0, 220, 380, PATCOPY);
        SelectObject(panel, brush);
        vsiPrevBox = Rect();
    }
    void TearDown() override {
        SelectObject(panel, previous);
        DeleteDC(panel);
        DeleteObject(bitmap);
        StartedApp::TearDown();
    }

    // Draws the box for whole feet and feet per minute; returns its middle row on the tape.
    int Overlay(int altitude, int verticalSpeed) {
        nonLinearAltitudeTape.Update(float(altitude));
        nonLinearAltitudeTape.Overlay(panel, float(altitude), float(verticalSpeed), kTapeX, kTapeY);
        return vsiPrevBox.top + 9;
    }
    const Surface& Picture() const { return Pixels(bitmap); }

    HDC panel;
    HBITMAP bitmap;
    HBITMAP previous;
};

struct BoxCase {
    int altitude;
    int verticalSpeed;
    int row;  // the box's middle row on the tape surface
};

TEST_F(VerticalSpeedBox, SitsBesideThePredictedAltitude) {
    const BoxCase cases[] = {
        {5321, 0, 181},       // level: on the readout
        {5321, 500, 93},      // above hi = 5800: upper compressed zone
        {5321, -500, 273},    // lower linear zone, not moved toward the readout
        {5321, 3000, 59},     //
        {30000, 5000, 47},    // the indicator's own scale top (45000), not the tape's
        {5000, 30000, 0},     // far above the scale top: pinned to the top edge
        {44489, 2000, 0},     // M - hi = 100: far above the top
        {100, -500, 217},     // f = 0 in the lower linear zone: no ground rule
        {1000, -2000, 340},   // f = 0 in the lower compressed zone: the ground row
        {1150, -2000, 362},   // ... which is the tape bottom from 1150 ft up
        {5321, -8, 181},      // within 11 ft of the tens: on the readout
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE("altitude " + std::to_string(c.altitude) + " speed " + std::to_string(c.verticalSpeed));
        const int expected = c.row;
        EXPECT_EQ(Overlay(c.altitude, c.verticalSpeed), expected);
        // The picture's black frame rows 1 and 16 land at panel rows 12 + y - 9 + 1 and + 16.
        const RECT frame = inkBounds(Picture(), RECT{0, 0, kTapeX, 380}, [](uint32_t p) { return p == kBlack; });
        const int boxTop = kTapeY + expected - 9;
        EXPECT_EQ(frame.top, std::max(0, boxTop + 1)) << DescribeRect(frame);
        EXPECT_EQ(frame.bottom, std::min(380, boxTop + 17)) << DescribeRect(frame);
        EXPECT_EQ(frame.left, kTapeX - 87 + 2) << DescribeRect(frame);
        EXPECT_EQ(frame.right, kTapeX - 87 + 75) << DescribeRect(frame);
    }
}

TEST_F(VerticalSpeedBox, ErasesThePreviousBoxAndDrawsTheNewOne) {
    Overlay(5321, 500);  // box rows 96..113 on the panel
    Overlay(5321, -500);  // box rows 276..293
    const Surface& s = Picture();
    PictureOnFailure picture(s, "vsi_erase");
    expectFilled(s, RECT{0, 0, 220, 276}, kLightGrey);
    expectFilled(s, RECT{0, 294, 220, 380}, kLightGrey);
    // The arrow tip on the box's middle row points at the tape.
    expectPixel(s, 33 + 85, 276 + 9, SurfaceRgb(30, 30, 30) & SurfaceRgb(230, 230, 230));
    expectPixel(s, 33 + 86, 276 + 9, kLightGrey);
    // White parts of the picture leave the panel's grey.
    expectPixel(s, 33 + 0, 276 + 9, kLightGrey);
    expectPixel(s, 33 + 77, 276 + 9, kLightGrey);
}

TEST_F(VerticalSpeedBox, WritesTheSpeedInsideTheBox) {
    struct TextCase {
        int speed;
        int minWidth;  // "-500/min" is wider than "500/min"
    };
    for (const TextCase& c : {TextCase{500, 30}, TextCase{-500, 34}, TextCase{0, 20}}) {
        SCOPED_TRACE(c.speed);
        const int y = Overlay(20000, c.speed);
        const Surface& s = Picture();
        const int top = kTapeY + y - 9;
        // The text is ANDed with the grey, so its ink shows as light pixels on the black
        // interior (columns 4..71, rows 3..14 of the box); its right edge is at 71.
        const RECT ink = inkBounds(s, RECT{33 + 4, top + 3, 33 + 72, top + 15},
                                [](uint32_t p) { return Red(p) >= 150; });
        ExpectRightEdge(ink, 33 + 71, "speed text");
        EXPECT_GE(ink.right - ink.left, c.minWidth) << DescribeRect(ink);
        EXPECT_GE(ink.top, top + 3) << DescribeRect(ink);
    }
}

TEST_F(VerticalSpeedBox, FirstCallErasesNothing) {
    // An all-zero previous box would erase 87 x 18 pixels at the tape's corner (120, 12).
    const HBRUSH brush = SelectObject(panel, demoApp.redBrush);
    PatBlt(panel, kTapeX, kTapeY, 10, 10, PATCOPY);
    SelectObject(panel, brush);
    Overlay(5321, 0);
    expectPixel(Picture(), kTapeX + 5, kTapeY + 5, SurfaceRgb(220, 10, 10));
}

// From 44490 ft the indicator's scale top (45000) no longer lies above hi: the box stays on
// the zone's edge for a prediction of hi and goes to the top edge above it.
TEST_F(VerticalSpeedBox, StaysDefinedWhereTheScaleTopMeetsTheZone) {
    const BoxCase cases[] = {
        {44489, 411, 96},  // f = hi = 44900 just below the point: the zone's edge
        {44489, 412, 88},  // one foot above hi: eight rows up, the zone is tight
        {44490, 510, 96},  // f = hi = 45000: the zone's edge
        {44490, 511, 0},   // above hi: the top edge
        {44590, 510, 96},  // hi = 45100 above the scale top: f = hi still on the edge
        {44590, 600, 0},   //
        {55000, 30000, 0},
        {55000, 500, 96},  // hi = 55500
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE("altitude " + std::to_string(c.altitude) + " speed " + std::to_string(c.verticalSpeed));
        EXPECT_EQ(Overlay(c.altitude, c.verticalSpeed), c.row);
    }
    // For each altitude around the point, the box moves up steadily as the predicted
    // altitude rises above hi, from the zone's edge to the top edge and no further.
    for (int a = 44470; a <= 44610; ++a) {
        const int hi = ((a + 110) / 100 + 4) * 100;
        int last = Overlay(a, hi - a);
        ASSERT_EQ(last, 96) << a;
        for (int f = hi + 1; f <= hi + 400; f += 3) {
            const int row = Overlay(a, f - a);
            ASSERT_LE(row, last) << "altitude " << a << " predicted " << f;
            ASSERT_GE(row, 0) << "altitude " << a << " predicted " << f;
            last = row;
        }
        EXPECT_EQ(last, 0) << a;
    }
}

TEST_F(VerticalSpeedBox, ValuesOutsideTheFlightRangeStillGiveARowOnTheTape) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = {{nan, 0.0f}, {0.0f, nan}, {1e30f, 1e30f}, {-1e30f, 5.0f},
                                             {inf, -inf}, {-5.0f, 0.0f}, {2e9f, -4e9f}};
    for (auto [altitude, speed] : cases) {
        nonLinearAltitudeTape.Overlay(panel, altitude, speed, kTapeX, kTapeY);
        const int row = vsiPrevBox.top + 9;
        EXPECT_GE(row, 0) << altitude << " " << speed;
        EXPECT_LE(row, 362) << altitude << " " << speed;
    }
}

TEST_F(VerticalSpeedBox, EveryAltitudeAndSpeedGivesARowOnTheTape) {
    for (int a = 0; a <= 55000; a += 97) {
        for (int v = -30000; v <= 30000; v += 500) {
            const int row = Overlay(a, v);
            ASSERT_GE(row, 0) << a << " " << v;
            ASSERT_LE(row, 362) << a << " " << v;
        }
    }
}

}  // namespace
