// The main window's own picture for the 744 x 805 client area.
#include <gtest/gtest.h>

#include <algorithm>

#include "resources/Pictures.h"
#include "support/app_fixture.h"
#include "support/pixels.h"

using namespace appfixture;

namespace {

constexpr uint32_t kGrey = SurfaceRgb(190, 190, 190);
constexpr uint32_t kBlack = SurfaceRgb(0, 0, 0);

// CL 220, CR 524, MX 372, BT 425, CB 805, AT 510, AH 215, YZ 617.
constexpr int kYZ = 617;

class CentrePaintingTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A full repaint, as after a preset button.
        InvalidateRect(Main(), nullptr, FALSE);
        headless::Pump();
    }
    const Surface& Picture() { return MainPicture(); }
};

TEST_F(CentrePaintingTest, BandBetweenTheHalvesWithItsTwoLines) {
    const Surface& s = Picture();
    PictureOnFailure keep(s, "centre");
    // Columns clear of the buttons: under the side panels, and between the buttons.
    for (int x : {0, 100, 199, 310, 432, 600, 743}) {
        SCOPED_TRACE("column " + std::to_string(x));
        expectPixel(s, x, 380, kGrey);
        expectPixel(s, x, 381, kBlack);
        expectColumnSpan(s, x, 382, 424, kGrey);
        expectPixel(s, x, 424, kBlack);
    }
    // The lines run across the whole width, under the buttons' row too.
    expectRowSpan(s, 381, 0, 744, kBlack);
    expectRowSpan(s, 424, 0, 744, kBlack);
}

TEST_F(CentrePaintingTest, ZeroLineOfTheSignedBars) {
    const Surface& s = Picture();
    PictureOnFailure keep(s, "centre");
    const struct {
        int x0, x1;  // painted, x1 excluded
    } segments[] = {{309, 315}, {340, 406}, {432, 438}};
    for (const auto& seg : segments) {
        expectRowSpan(s, kYZ, seg.x0, seg.x1, kBlack);
        expectPixel(s, seg.x0 - 1, kYZ, kGrey);
        expectPixel(s, seg.x1, kYZ, kGrey);
        expectPixel(s, seg.x0, kYZ - 1, kGrey);
        expectPixel(s, seg.x0, kYZ + 1, kGrey);
    }
}

TEST_F(CentrePaintingTest, LogoAtItsCorner) {
    const Surface& s = Picture();
    PictureOnFailure keep(s, "centre");
    const ResourceImage logo = pictures::Logo();
    int wrong = 0;
    for (int y = 0; y < logo.height && wrong < 5; ++y) {
        for (int x = 0; x < logo.width && wrong < 5; ++x) {
            const uint32_t expected = logo.pixels[size_t(y) * size_t(logo.width) + size_t(x)];
            if (s.Row(132 + y)[273 + x] != expected) {
                ++wrong;
                ADD_FAILURE() << "logo pixel (" << x << ", " << y << ") is " << DescribePixel(s.Row(132 + y)[273 + x]);
            }
        }
    }
    // Just outside the logo the centre column shows.
    expectPixel(s, 272, 200, kGrey);
    expectPixel(s, 472, 200, kGrey);
    expectPixel(s, 300, 131, kGrey);
    expectPixel(s, 300, 289, kGrey);
}

// Ink of a text drawn centred on x with its baseline on row `baseline`.
void ExpectCentredOnBaseline(const Surface& s, RECT search, int x, int baseline, const char* what) {
    const RECT ink = inkBounds(s, kGrey, search);
    SCOPED_TRACE(what);
    ASSERT_LT(ink.left, ink.right) << "no ink";
    EXPECT_NEAR((ink.left + ink.right) / 2.0, x, 2.0);
    EXPECT_NEAR(ink.bottom, baseline, 1) << "digits and signs rest on the baseline";
    EXPECT_GT(ink.bottom - ink.top, 5) << "a real text, not a speck";
}

TEST_F(CentrePaintingTest, LimitsOfTheSignedBars) {
    const Surface& s = Picture();
    PictureOnFailure keep(s, "centre");
    ExpectCentredOnBaseline(s, {290, 488, 370, 509}, 330, 504, "+20. over the acceleration bar");
    ExpectCentredOnBaseline(s, {290, 726, 370, 769}, 330, 740, "-20. under the acceleration bar");
    ExpectCentredOnBaseline(s, {374, 488, 454, 509}, 414, 504, "+30000 over the vertical speed bar");
    ExpectCentredOnBaseline(s, {374, 726, 454, 769}, 414, 740, "-30000 under the vertical speed bar");
    // "-30000" is wider than "-20.".
    const RECT narrow = inkBounds(s, kGrey, {290, 726, 370, 769});
    const RECT wide = inkBounds(s, kGrey, {374, 726, 454, 769});
    EXPECT_GT(wide.right - wide.left, narrow.right - narrow.left);
}

TEST_F(CentrePaintingTest, VerticalLabelsRunUpBesideTheirBars) {
    PictureOnFailure keep(Picture(), "centre");
    // A copy without the zero line, which crosses two of the labels.
    Surface s = Picture();
    std::fill(s.Row(kYZ) + 300, s.Row(kYZ) + 440, kGrey);
    const struct {
        const char* text;
        RECT search;  // left of the bar, between the limits, clear of the other labels
        int x;        // baseline: the glyphs lie left of it
        int middle;
    } labels[] = {
        {"Airspeed", {221, 515, 245, 725}, 235, kYZ},
        {"Acceleration rate", {280, 515, 315, 725}, 305, kYZ},
        {"Vertical speed", {380, 515, 409, 725}, 399, kYZ + 5},
        {"Altitude", {455, 515, 479, 725}, 469, kYZ},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.text);
        const RECT ink = inkBounds(s, kGrey, l.search);
        ASSERT_LT(ink.left, ink.right) << "no ink";
        EXPECT_LE(ink.right, l.x + 2) << "glyphs extend left of the baseline";
        EXPECT_GE(ink.right, l.x - 3);
        EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left)) << "runs upwards, tall and narrow";
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, l.middle, 3.0);
    }
}

TEST_F(CentrePaintingTest, TitlesCentredOnTheColumn) {
    const Surface& s = Picture();
    PictureOnFailure keep(s, "centre");
    const RECT conventional = inkBounds(s, kGrey, {222, 426, 522, 479});
    ASSERT_LT(conventional.left, conventional.right);
    EXPECT_NEAR((conventional.left + conventional.right) / 2.0, 372, 2.0);
    // Capitals stand about 13 pixels above the baseline at 460; the "y" hangs below it.
    EXPECT_NEAR(conventional.top, 460 - 13, 2);
    EXPECT_GT(conventional.bottom, 461);
    EXPECT_LE(conventional.bottom, 465);

    const RECT maker = inkBounds(s, kGrey, {222, 0, 522, 28});
    ASSERT_LT(maker.left, maker.right);
    EXPECT_NEAR((maker.left + maker.right) / 2.0, 372, 2.0);
    for (int y : {45, 65, 85}) {
        const RECT line = inkBounds(s, kGrey, {222, y - 14, 522, y});
        ASSERT_LT(line.left, line.right) << "title line at " << y;
        EXPECT_NEAR((line.left + line.right) / 2.0, 372, 2.0) << "title line at " << y;
    }
}

TEST_F(CentrePaintingTest, PicturesAreTheSameOnEveryPaint) {
    const Surface first = Picture();
    ClickControl(app.startButton);
    headless::Run(300);
    SendScroll(app.scrollBars[0], SB_LINEDOWN);
    ClickControl(app.startButton);
    InvalidateRect(Main(), nullptr, FALSE);
    headless::Pump();
    const Surface& second = Picture();
    // The centre column above the controls and the band do not depend on the flight.
    for (int y = 0; y < 480; ++y) {
        if (y >= 387 && y < 415) continue;  // the buttons' row; the Start button's text changes
        for (int x = 220; x < 524; ++x) {
            ASSERT_EQ(second.Row(y)[x], first.Row(y)[x]) << "(" << x << ", " << y << ")";
        }
    }
}

}  // namespace
