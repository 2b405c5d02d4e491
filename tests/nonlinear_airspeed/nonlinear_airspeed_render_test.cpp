// The non-linear airspeed tape's picture on the 145 x 380 airspeed surface.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/render_checks.h"

using namespace render_checks;

namespace {

constexpr uint32_t kSteelBlue = SurfaceRgb(126, 164, 190);
// The linear zone is XORed with R80 G75 B75.
constexpr uint32_t Tinted(uint32_t p) { return p ^ SurfaceRgb(80, 75, 75); }

// Columns that carry bands but neither ticks (47..60) nor labels (from about 70).
constexpr int kBandColumn = 62;
constexpr int kWhiteBandColumn = 67;

class NonLinearAirspeedRender : public StartedApp {
protected:
    const Surface& Draw(float airspeed, float acceleration) {
        nonLinearAirspeedTape.Update(airspeed, acceleration);
        nonLinearAirspeedTape.Render(demoApp.airspeedSurface.dc, demoApp.airspeedArea);
        return AirspeedSurface();
    }
};

TEST_F(NonLinearAirspeedRender, BandsTintAndMarkersAt250Knots) {
    const Surface& s = Draw(250.0f, 0.0f);
    PictureOnFailure picture(s, "nl_airspeed_250");

    // Red 22..51, green above the box 52..178, tinted from the linear zone's top (113);
    // below the box green 203..333 under the blue (282, 283) and red (333, 334) lines.
    expectColumnRuns(s, kBandColumn,
                     {{13, 21, kTapeBody},
                      {22, 51, kRed},
                      {52, 112, kGreen},
                      {113, 178, Tinted(kGreen)},
                      {179, 179, Tinted(kTapeBody)},
                      {203, 270, Tinted(kGreen)},
                      {271, 281, kGreen},
                      {282, 283, kBluePen},
                      {284, 332, kGreen},
                      {333, 334, kRedPen},
                      {335, 368, kTapeBody}});
    // The white band is a strip from column 65: 86..178 above the box, 203..338 below.
    expectColumnRuns(s, kWhiteBandColumn,
                     {{52, 85, kGreen},
                      {86, 112, kWhite},
                      {113, 178, Tinted(kWhite)},
                      {203, 270, Tinted(kWhite)},
                      {271, 281, kWhite},
                      {284, 332, kWhite},
                      {335, 338, kWhite},
                      {339, 368, kTapeBody}});
    expectPixel(s, 64, 150, Tinted(kGreen));
    expectPixel(s, 65, 150, Tinted(kWhite));
    expectPixel(s, 44, 60, kTapeBody);  // bands start at column 45
    expectPixel(s, 45, 60, kGreen);
    expectPixel(s, 93, 60, kGreen);
    expectPixel(s, 94, 60, kTapeBody);  // bands end at column 93

    // The tint covers columns 44..94 of rows 113..180 and 200..270.
    expectColumnSpan(s, 44, 113, 180, Tinted(kTapeBody));
    expectPixel(s, 44, 112, kTapeBody);
    expectColumnSpan(s, 44, 203, 271, Tinted(kTapeBody));
    expectPixel(s, 44, 271, kTapeBody);
    expectPixel(s, 94, 150, Tinted(kTapeBody));
    expectPixel(s, 95, 150, kTapeBody);

    // Marker lines run across columns 42..96.
    expectRowSpan(s, 282, 42, 97, kBluePen);
    expectRowSpan(s, 283, 42, 97, kBluePen);
    expectRowSpan(s, 333, 42, 97, kRedPen);
    expectRowSpan(s, 334, 42, 97, kRedPen);
    EXPECT_NE(s.Row(282)[97], kBluePen);
    EXPECT_NE(s.Row(282)[41], kBluePen);

    // Outside the tape only the light grey; with no acceleration the trend bar has no height.
    expectFilled(s, RECT{0, 0, 40, 380}, kLightGrey);
    expectFilled(s, RECT{99, 0, 145, 380}, kLightGrey);
    expectFilled(s, RECT{0, 372, 145, 380}, kLightGrey);
}

TEST_F(NonLinearAirspeedRender, TicksAt250Knots) {
    const Surface& s = Draw(250.0f, 0.0f);
    PictureOnFailure picture(s, "nl_airspeed_250_ticks");

    // Linear zone ticks span columns 47..60, scale label ticks 47..57 (282..283 is the blue line).
    const std::set<int> linear{113, 126, 139, 152, 165, 216, 229, 242, 255, 268};
    const std::set<int> scale{22, 40, 66, 86, 309, 339, 360};
    std::set<int> all = linear;
    all.insert(scale.begin(), scale.end());
    EXPECT_EQ(RowsOfColour(s, 50, 13, 369, kDarkPen), all);
    EXPECT_EQ(RowsOfColour(s, 60, 13, 369, kDarkPen), linear);
    EXPECT_EQ(RowsOfColour(s, 57, 13, 369, kDarkPen), all);
    EXPECT_EQ(RowsOfColour(s, 58, 13, 369, kDarkPen), linear);
    EXPECT_TRUE(RowsOfColour(s, 46, 13, 369, kDarkPen).empty());
    EXPECT_TRUE(RowsOfColour(s, 61, 13, 369, kDarkPen).empty());
}

TEST_F(NonLinearAirspeedRender, LabelsAt250Knots) {
    const Surface& s = Draw(250.0f, 0.0f);
    PictureOnFailure picture(s, "nl_airspeed_250_labels");

    // Scale labels, black, right edge at 93, top at row - 7; "240" sits in the blue line's band.
    struct Label {
        int row;
        const char* text;
    };
    for (const Label& label : {Label{22, "800"}, Label{40, "600"}, Label{66, "400"}, Label{86, "300"},
                               Label{309, "200"}, Label{339, "100"}, Label{360, "0"}}) {
        const RECT ink = inkBounds(s, RECT{62, label.row - 7, 96, label.row + 5}, IsDarkInk);
        ExpectTopRightText(ink, 93, label.row - 7, label.text);
    }
    // Nothing else is labelled in the compressed zones: 500 and 700 were decluttered.
    EXPECT_TRUE(Empty(inkBounds(s, RECT{62, 48, 96, 60}, IsDarkInk))) << "500";
    EXPECT_TRUE(Empty(inkBounds(s, RECT{62, 27, 96, 34}, IsDarkInk))) << "700";

    // Linear zone labels, white, right edge at 91: "255" from row 106 cut by clip region 2
    // (rows 113..180), "245" from row 261 inside clip region 3.
    const RECT upper = inkBounds(s, RECT{62, 95, 96, 125}, IsLightInk);
    ExpectRightEdge(upper, 91, "255");
    EXPECT_EQ(upper.top, 113) << DescribeRect(upper);
    const RECT lower = inkBounds(s, RECT{62, 250, 96, 280}, IsLightInk);
    ExpectTopRightText(lower, 91, 261, "245");
    EXPECT_LE(lower.bottom, 271);

    // Readout: "25" ends at column 84 on baseline 197; the last digit "0" shows in clip region
    // 1 (84..93 x 185..196) and the next digit "1" lies wholly above it.
    const RECT leading = inkBounds(s, RECT{44, 184, 84, 198}, IsReadoutInk);
    ExpectRightEdge(leading, 84, "25");
    ExpectOnBaseline(leading, 197, "25");
    EXPECT_GE(leading.left, 84 - 2 * 9 - 2) << DescribeRect(leading);
    const RECT digit = inkBounds(s, RECT{84, 184, 94, 198}, IsReadoutInk);
    EXPECT_GE(digit.top, 185) << DescribeRect(digit);
    EXPECT_LE(digit.bottom, 197) << DescribeRect(digit);
    EXPECT_GE(digit.bottom, 196) << DescribeRect(digit);
    EXPECT_GE(digit.top, 185);
    EXPECT_LE(digit.top, 187) << "a whole digit: " << DescribeRect(digit);
}

// The rolling digits and linear zone at other speeds: ink rows of the last-digit window and
// the tick rows of the linear zone.
struct LinearZoneCase {
    float airspeed;
    std::set<int> digitRows;  // rows of clip region 1 with readout ink
    std::set<int> ticks;      // dark rows at column 59 (linear ticks only)
    int lowerLabelTop;        // TA_TOP row of the lower label; 0 when clipped at the zone edge
    int upperLabelTop;
};

std::set<int> Join(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST_F(NonLinearAirspeedRender, RollingDigitAndLinearZoneFollowTheSpeed) {
    const LinearZoneCase cases[] = {
        // 252: "2" on baseline 197, "3" above the window; labels 250 and 255.
        {252.0f, Span(186, 196), {113, 126, 139, 152, 165, 216, 229, 242, 255, 268}, 222, 132},
        // 250.7: both digits "1" slid down by 8: baselines 193 and 205.
        {250.7f, Join(Span(185, 192), Span(194, 196)), {122, 135, 148, 161, 212, 225, 238, 251, 264}, 205, 115},
        // 0 (the stress preset): "-5" below, ticks for negative speeds still drawn.
        {0.0f, Span(186, 196), {113, 126, 139, 152, 165, 216, 229, 242, 255, 268}, 261, 106},
    };
    for (const LinearZoneCase& c : cases) {
        SCOPED_TRACE(c.airspeed);
        const Surface& s = Draw(c.airspeed, 0.0f);
        PictureOnFailure picture(s, "nl_airspeed_" + std::to_string(int(c.airspeed * 10)));

        const std::set<int> digitRows = InkRows(s, RECT{84, 185, 94, 197}, IsReadoutInk);
        // Anti-aliasing may leave the top row of a digit faint; the window edges are exact.
        std::set<int> expected = c.digitRows;
        for (int y : digitRows)
            expected.erase(y);
        EXPECT_LE(expected.size(), 2u) << "missing ink rows in the last-digit window";
        for (int y : digitRows)
            EXPECT_TRUE(c.digitRows.count(y) || c.digitRows.count(y + 1) || c.digitRows.count(y - 1))
                << "ink on row " << y;
        EXPECT_TRUE(Empty(inkBounds(s, RECT{84, 184, 94, 185}, IsReadoutInk))) << "ink above clip region 1";
        EXPECT_TRUE(Empty(inkBounds(s, RECT{84, 197, 94, 198}, IsReadoutInk))) << "ink below clip region 1";

        EXPECT_EQ(RowsOfColour(s, 59, 100, 280, kDarkPen), c.ticks);

        const RECT lower = inkBounds(s, RECT{62, 200, 96, 271}, IsLightInk);
        ExpectTopRightText(lower, 91, c.lowerLabelTop, "lower label");
        const RECT upper = inkBounds(s, RECT{62, 100, 96, 181}, IsLightInk);
        ExpectRightEdge(upper, 91, "upper label");
        if (c.upperLabelTop >= 113)
            ExpectTopAligned12(upper, c.upperLabelTop, "upper label");
        else
            EXPECT_EQ(upper.top, 113) << DescribeRect(upper);
    }
}

TEST_F(NonLinearAirspeedRender, StressPresetLabelsMinusFive) {
    const Surface& s = Draw(0.0f, 20.0f);
    PictureOnFailure picture(s, "nl_airspeed_0");
    // "-5": two glyphs, the minus left of the digit, at most about 12 columns wide.
    const RECT lower = inkBounds(s, RECT{62, 255, 96, 271}, IsLightInk);
    ExpectRightEdge(lower, 91, "-5");
    EXPECT_LE(lower.right - lower.left, 13) << DescribeRect(lower);
    EXPECT_GE(lower.right - lower.left, 8) << DescribeRect(lower);
    // Leading digits "0" alone.
    const RECT leading = inkBounds(s, RECT{44, 184, 84, 198}, IsReadoutInk);
    ExpectRightEdge(leading, 84, "0");
    EXPECT_LE(leading.right - leading.left, 10) << DescribeRect(leading);
}

TEST_F(NonLinearAirspeedRender, TrendBarPointsTheWayTheSpeedGoes) {
    // Rising at 390 kt and 5 kt/s: the bar reaches row 86 above the centre row 191.
    {
        const Surface& s = Draw(390.0f, 5.0f);
        PictureOnFailure picture(s, "nl_airspeed_trend_up");
        ASSERT_EQ(nonLinearAirspeedTape.trendY, 86);
        // A 2-pixel steel blue outline around a grey fill, columns 101..106, rows 86..190.
        expectRowSpan(s, 86, 101, 107, kSteelBlue);
        expectRowSpan(s, 87, 101, 107, kSteelBlue);
        expectRowSpan(s, 190, 101, 107, kSteelBlue);
        expectColumnSpan(s, 101, 86, 191, kSteelBlue);
        expectColumnSpan(s, 106, 86, 191, kSteelBlue);
        expectColumnSpan(s, 103, 88, 189, kTrendFill);
        expectPixel(s, 103, 85, kLightGrey);
        expectPixel(s, 103, 191, kLightGrey);
        expectPixel(s, 100, 150, kLightGrey);
        expectPixel(s, 107, 150, kLightGrey);
    }
    // Falling: the bar lies below the centre row.
    {
        const Surface& s = Draw(390.0f, -5.0f);
        PictureOnFailure picture(s, "nl_airspeed_trend_down");
        const int end = nonLinearAirspeedTape.trendY;
        ASSERT_GT(end, 191);
        expectColumnSpan(s, 101, 191, end, kSteelBlue);
        expectFilled(s, RECT{100, 0, 108, 191}, kLightGrey);
        expectPixel(s, 103, end, kLightGrey);
    }
}

TEST_F(NonLinearAirspeedRender, HiddenMarkerAndMissingBandsLeaveNoColour) {
    // At 240 kt the blue marker lies in the linear zone (row -1): no blue anywhere.
    const Surface& s = Draw(240.0f, 0.0f);
    PictureOnFailure picture(s, "nl_airspeed_240");
    ASSERT_EQ(nonLinearAirspeedTape.config.markers[0].y, -1);
    EXPECT_TRUE(Empty(inkBounds(s, RECT{0, 0, 145, 380}, [](uint32_t p) { return p == kBluePen; })));

    // A band with no rectangles draws nothing; with one only its first. (Rows below the
    // other bands, which are drawn over the red one.)
    SpeedBand& red = nonLinearAirspeedTape.config.bands[0];
    red.rectCount = 0;
    red.rects[0] = Rect(45, 342, 94, 350);
    nonLinearAirspeedTape.Render(demoApp.airspeedSurface.dc, demoApp.airspeedArea);
    EXPECT_TRUE(Empty(inkBounds(s, RECT{0, 0, 145, 380}, [](uint32_t p) { return p == kRed; })));
    red.rectCount = 1;
    red.rects[1] = Rect(45, 352, 94, 356);
    nonLinearAirspeedTape.Render(demoApp.airspeedSurface.dc, demoApp.airspeedArea);
    const RECT filled = inkBounds(s, RECT{0, 0, 145, 380}, [](uint32_t p) { return p == kRed; });
    EXPECT_EQ(filled.top, 342) << DescribeRect(filled);
    EXPECT_EQ(filled.bottom, 350) << DescribeRect(filled);
}

// The brush as well; the count of live objects covers the tint brush and the temporary context.
TEST_F(NonLinearAirspeedRender, LeavesTheContextAsItFoundIt) {
    HDC dc = demoApp.airspeedSurface.dc;
    const HBRUSH brush = CreateSolidBrush(RGB(7, 8, 9));
    const HBRUSH oldBrush = SelectObject(dc, brush);
    ExpectContextRestored(dc, [&] { Draw(250.7f, 3.0f); });
    EXPECT_EQ(SelectObject(dc, oldBrush), brush);
    DeleteObject(brush);
}

}  // namespace

namespace {

// Every speed the flight state can hold, with every kind of trend: nothing is drawn left of
// the tape or right of the trend bar, and the trend bar never leaves the surface's rows.
TEST_F(NonLinearAirspeedRender, EverySpeedStaysWithinTheTapeAndTrendColumns) {
    for (float acceleration : {-20.0f, -5.0f, 0.0f, 5.0f, 20.0f}) {
        for (int tenths = 0; tenths <= 7800; tenths += 3) {
            const float airspeed = float(tenths) / 10.0f;
            const Surface& s = Draw(airspeed, acceleration);
            for (int y = 0; y < 380; ++y) {
                ASSERT_EQ(s.Row(y)[39], kLightGrey) << airspeed << " kt, " << acceleration << " kt/s, row " << y;
                ASSERT_EQ(s.Row(y)[108], kLightGrey) << airspeed << " kt, " << acceleration << " kt/s, row " << y;
            }
            ASSERT_GE(nonLinearAirspeedTape.trendY, 0) << airspeed << " kt, " << acceleration << " kt/s";
            ASSERT_LT(nonLinearAirspeedTape.trendY, 380) << airspeed << " kt, " << acceleration << " kt/s";
        }
    }
}

}  // namespace
