// The conventional airspeed tape: the pre-rendered 53 x 3916 scale and the frames cut from it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "support/render_checks.h"

using namespace render_checks;

namespace {

// Checks the conventional airspeed tape pixel by pixel, first the tall scale bitmap and then the
// frames cut from it. The scale tests read the bitmap directly. The window test draws a speed
// through Draw and compares the surface with rows of that same scale, so its result means little
// unless the scale tests pass too. Frames land in the application's one airspeed surface, where a
// new Draw replaces the last. The final two tests stand apart: one fills rectangles on a small
// bitmap of its own, the other renders a tape that has no scale.
constexpr uint32_t kScaleGrey = SurfaceRgb(128, 128, 128);

class ConventionalAirspeed : public StartedApp {
protected:
    static const Surface& Scale() { return Pixels(conventionalAirspeedTape.tapeBitmap); }
    // Update and Render get the same speed, so the tape's state and its picture belong to one
    // frame. The result refers to the shared surface, so a later call draws over a frame still
    // held by reference.
    const Surface& Draw(float airspeed) {
        conventionalAirspeedTape.Update(airspeed);
        conventionalAirspeedTape.Render(airspeed, demoApp.airspeedSurface.dc);
        return AirspeedSurface();
    }
};

// Rows follow 3916 - (v + 40) * 4.45, so higher speeds lie nearer row 0. Green starts at 500 kt:
// 540 * 4.45 = 2403, which gives row 1513. Marker lines are two rows thick with the exact speed on
// the lower row, 2670 for 240 kt and 3204 for 120 kt.
TEST_F(ConventionalAirspeed, ScaleHasTheBandsAndMarkerLines) {
    const Surface& s = Scale();
    PictureOnFailure picture(s, "conventional_scale");
    ASSERT_EQ(s.width, 53);
    ASSERT_EQ(s.height, 3916);
    // The window test below loops over these two heights as plain numbers, so a change here must
    // be made there too.
    EXPECT_EQ(upperWindowHeight, 167);
    EXPECT_EQ(lowerWindowHeight, 166);
    EXPECT_FLOAT_EQ(conventionalAirspeedTape.pixelsPerKnot, 4.45f);

    // Column 20 lies between the ticks (7..17) and the labels; column 48 right of the labels.
    expectColumnRuns(s, 20,
                     {{0, 1512, kRed},
                      {1513, 2668, kGreen},
                      {2669, 2670, kBluePen},
                      {2671, 3202, kGreen},
                      {3203, 3204, kRedPen},
                      {3205, 3915, kScaleGrey}});
    // White covers green from 300 kt (row 2403) down to 100 kt (row 3293). Green already ends at
    // 120 kt, so white runs on for 88 rows below the red line.
    expectColumnRuns(s, 48,
                     {{0, 1512, kRed},
                      {1513, 2402, kGreen},
                      {2403, 2668, kWhite},
                      {2669, 2670, kBluePen},
                      {2671, 3202, kWhite},
                      {3203, 3204, kRedPen},
                      {3205, 3292, kWhite},
                      {3293, 3915, kScaleGrey}});
    // Bands span columns 3..49, the white one from 23; marker lines 2..50.
    expectPixel(s, 2, 3000, kScaleGrey);
    expectPixel(s, 3, 3000, kGreen);
    expectPixel(s, 22, 3000, kGreen);
    expectPixel(s, 23, 3000, kWhite);
    expectPixel(s, 49, 3000, kWhite);
    expectPixel(s, 50, 3000, kScaleGrey);
    expectPixel(s, 1, 2670, kScaleGrey);
    expectPixel(s, 2, 2670, kBluePen);
    expectPixel(s, 50, 2670, kBluePen);
    expectPixel(s, 51, 2670, kScaleGrey);
}

TEST_F(ConventionalAirspeed, ScaleTicksEveryTenKnots) {
    const Surface& s = Scale();
    PictureOnFailure picture(s, "conventional_scale_ticks");
    // Columns 7..17, from 840 kt on row 0 to -30 kt; the -40 kt tick would be row 3916.
    const std::set<int> ticks = RowsOfColour(s, 7, 0, 3916, kDarkPen);
    // The same rows in columns 7 and 17, with none in 6 and 18, fix both ends of the tick lines.
    EXPECT_EQ(RowsOfColour(s, 17, 0, 3916, kDarkPen), ticks);
    EXPECT_TRUE(RowsOfColour(s, 6, 0, 3916, kDarkPen).empty());
    EXPECT_TRUE(RowsOfColour(s, 18, 0, 3916, kDarkPen).empty());
    ASSERT_EQ(ticks.size(), 88u);
    // These are 840, 800, 500, 300, 240, 120, 100 and 0 kt; 240 kt gives 3916 - 280 * 4.45 = 2670.
    for (int row : {0, 178, 1513, 2403, 2670, 3204, 3293, 3738})
        EXPECT_TRUE(ticks.count(row)) << "tick on row " << row;
    int previous = -1;
    for (int row : ticks) {
        if (previous >= 0) {
            // Ten knots are 44.5 rows. With each tick rounded by itself the gaps are 44 or 45 and
            // the error does not add up.
            EXPECT_TRUE(row - previous == 44 || row - previous == 45) << previous << " to " << row;
        }
        previous = row;
    }

    // Labels in black, right edge at 47, top 7 rows above the tick.
    for (int row : {178, 1513, 2403, 3204, 3738}) {
        // The search starts at column 19, past the ticks, because their pen is dark enough to
        // count as ink.
        const RECT ink = inkBounds(s, RECT{19, row - 7, 53, row + 6}, IsDarkInk);
        ExpectTopRightText(ink, 47, row - 7, "label of row " + std::to_string(row));
    }
    // "-40" on row 3916 shows only its top rows at the bitmap's bottom edge.
    const RECT last = inkBounds(s, RECT{19, 3900, 53, 3916}, IsDarkInk);
    ExpectRightEdge(last, 47, "-40");
    // The bottom is exclusive, so 3916 means that ink reaches the last row, 3915, where the bitmap
    // cuts the text.
    EXPECT_EQ(last.bottom, 3916);
}

struct WindowCase {
    float airspeed;
    int yCur;  // row of the airspeed in the scale
};

// For 259.7 kt, 299.7 * 4.45 = 1333.665 rounds to 1334 and gives row 2582. The 0 kt case reaches
// the end of the scale: its lower window stops at 3738 + 12 + 165 = 3915, the last row.
TEST_F(ConventionalAirspeed, WindowsAreCutFromTheScaleAroundTheSpeed) {
    // yCur = 3916 - round((v + 40) * 4.45) in single precision.
    const WindowCase cases[] = {{0.0f, 3738}, {250.0f, 2625}, {259.7f, 2582}, {9.6f, 3695}, {780.0f, 267}};
    const Surface& scale = Scale();
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.airspeed);
        const Surface& s = Draw(c.airspeed);
        PictureOnFailure picture(s, "conventional_airspeed_" + std::to_string(int(c.airspeed * 10)));
        // Upper window: surface rows 13..179 from scale rows yCur - 178 on; lower window:
        // rows 203..368 from yCur + 12 on; columns 43..95 from 0..52.
        for (int k = 0; k < 167; ++k) {
            // Both windows belong to one unbroken strip with the airspeed on surface row 191 (13 +
            // 178, or 203 - 12). The 23 rows from 180 to 202 are left to the readout.
            ASSERT_TRUE(std::equal(scale.Row(c.yCur - 178 + k), scale.Row(c.yCur - 178 + k) + 53, s.Row(13 + k) + 43))
                << "upper window row " << 13 + k;
        }
        for (int k = 0; k < 166; ++k) {
            ASSERT_TRUE(std::equal(scale.Row(c.yCur + 12 + k), scale.Row(c.yCur + 12 + k) + 53, s.Row(203 + k) + 43))
                << "lower window row " << 203 + k;
        }
        // The readout box of the background picture between them.
        expectPixel(s, 50, 190, SurfaceRgb(0, 0, 0));
    }
}

struct ReadoutCase {
    float airspeed;
    // The ink must also be wider than this less 12, so a limit of 20 rejects a lone digit of up to
    // 8 columns.
    int leadingMaxWidth;      // "25" vs "1"
    std::set<int> digitRows;  // rows of clip region 1 (84..93 x 185..196) with ink
};

TEST_F(ConventionalAirspeed, ReadoutRollsItsLastDigit) {
    // Digits are 11 rows tall and 12 rows apart, which leaves one blank row between them. Slid by
    // 8 they cover rows 182 to 192 and 194 to 204, and the clip region keeps 185 to 192 and 194 to
    // 196.
    std::set<int> slidBy8 = Span(185, 192);
    slidBy8.insert({194, 195, 196});
    std::set<int> slidBy7 = Span(185, 191);
    slidBy7.insert({193, 194, 195, 196});
    const ReadoutCase cases[] = {
        {0.0f, 10, Span(186, 196)},    // "0", "0" on baseline 197, "1" above the window
        {250.0f, 20, Span(186, 196)},  // "25", "0" on baseline 197, "1" above the window
        {259.7f, 20, slidBy8},         // "26", both "0" slid down by 8: baselines 193 and 205
        {9.6f, 10, slidBy7},           // "1": the leading digits switch at the half knot
        {780.0f, 20, Span(186, 196)},
    };
    for (const ReadoutCase& c : cases) {
        SCOPED_TRACE(c.airspeed);
        const Surface& s = Draw(c.airspeed);
        PictureOnFailure picture(s, "conventional_readout_" + std::to_string(int(c.airspeed * 10)));
        // Stops before column 84, where the rolling digit's clip region begins.
        const RECT leading = inkBounds(s, RECT{44, 184, 84, 198}, IsReadoutInk);
        ExpectRightEdge(leading, 84, "leading digits");
        ExpectOnBaseline(leading, 197, "leading digits");
        EXPECT_LE(leading.right - leading.left, c.leadingMaxWidth) << DescribeRect(leading);
        EXPECT_GT(leading.right - leading.left, c.leadingMaxWidth - 12) << DescribeRect(leading);

        // Reaches one row past the clip region at top and bottom, so that ink escaping it is seen.
        const std::set<int> rows = InkRows(s, RECT{84, 184, 94, 198}, IsReadoutInk);
        EXPECT_FALSE(rows.count(184)) << "ink above clip region 1";
        EXPECT_FALSE(rows.count(197)) << "ink below clip region 1";
        // Glyph shapes get some room: ink may lie one row off an expected row, and up to two
        // expected rows may lack it.
        for (int y : rows)
            EXPECT_TRUE(c.digitRows.count(y) || c.digitRows.count(y + 1) || c.digitRows.count(y - 1))
                << "ink on row " << y;
        size_t found = 0;
        for (int y : c.digitRows)
            found += rows.count(y);
        EXPECT_GE(found + 2, c.digitRows.size()) << "digit rows missing";
    }
}

// The rectangles are set by hand, so FillBand is tested apart from the code that works them out.
// Counts of 0 and -1 must paint nothing. PATINVERT also gives plain red, because it XORs the brush
// with black.
TEST_F(ConventionalAirspeed, FillBandFillsTheValidRectangles) {
    struct Case {
        int rectCount;
        DWORD rop;
        uint32_t first, second;  // expected at the two rectangles on a black bitmap
    };
    const uint32_t red = SurfaceRgb(220, 10, 10);
    for (const Case& c : {Case{0, PATCOPY, 0, 0}, Case{1, PATCOPY, red, 0}, Case{2, PATCOPY, red, red},
                          Case{2, PATINVERT, red, red}, Case{-1, PATCOPY, 0, 0}}) {
        SCOPED_TRACE(c.rectCount);
        HDC dc = CreateCompatibleDC(nullptr);
        const HBITMAP bitmap = CreateCompatibleBitmap(dc, 20, 20);
        const HBITMAP oldBitmap = SelectObject(dc, bitmap);
        const HBRUSH oldBrush = SelectObject(dc, demoApp.redBrush);
        PatBlt(dc, 0, 0, 20, 20, BLACKNESS);
        SpeedBand band(0, 0);
        band.rectCount = c.rectCount;
        band.rects[0] = Rect(2, 2, 6, 6);
        // Top 12 and bottom 8 give a height of 4, filled downwards from row 12, so rows 12 to 15
        // turn red. A fill of rows 8 to 11 would leave the pixel tested at (11, 13) black.
        band.rects[1] = Rect(10, 12, 14, 8);  // corners in either order
        conventionalAirspeedTape.FillBand(dc, band, c.rop);
        const Surface& s = Pixels(bitmap);
        expectPixel(s, 3, 3, c.first);
        expectPixel(s, 5, 5, c.first);
        // Right and bottom are exclusive, so the first rectangle ends at column and row 5.
        expectPixel(s, 6, 6, 0u);
        expectPixel(s, 11, 13, c.second);  // from (left, top) with the absolute height
        expectPixel(s, 15, 15, 0u);
        // The bitmap leaves the DC before it is deleted, since GDI does not delete a selected one.
        // The red brush belongs to the application and is only deselected.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldBitmap);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

TEST_F(ConventionalAirspeed, RenderWithoutAScaleShowsOnlyTheBackground) {
    // Gets a background, settings and centre row by hand, but no scale bitmap.
    ConventionalAirspeedTape unbuilt;
    unbuilt.background = demoApp.airspeedTapeBitmap;
    unbuilt.config = conventionalAirspeedConfig;
    unbuilt.centreY = 191;
    // Wipes the shared surface, so that a frame left by an earlier draw cannot pass for this one.
    const HBRUSH oldBrush = SelectObject(demoApp.airspeedSurface.dc, demoApp.lightGreyBrush);
    PatBlt(demoApp.airspeedSurface.dc, 0, 0, 145, 380, PATCOPY);
    SelectObject(demoApp.airspeedSurface.dc, oldBrush);
    unbuilt.Update(250.0f);
    unbuilt.Render(250.0f, demoApp.airspeedSurface.dc);
    const Surface& s = AirspeedSurface();
    PictureOnFailure picture(s, "conventional_unbuilt");
    // This point and the next lie in the upper and lower windows, where a built tape would have
    // copied its scale.
    expectPixel(s, 62, 100, kTapeBody);
    expectPixel(s, 62, 300, kTapeBody);
    // The readout must appear even without a scale.
    EXPECT_FALSE(Empty(inkBounds(s, RECT{44, 184, 84, 198}, IsReadoutInk)));
}

}  // namespace
