// The non-linear altitude tape's picture on the 59 x 362 altitude surface.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "support/render_checks.h"

using namespace render_checks;

namespace {

constexpr uint32_t kThinBlue = SurfaceRgb(74, 67, 224);

class NonLinearAltitudeRender : public StartedApp {
protected:
    const Surface& Draw(float altitude) { return DrawAltitudeTape(nonLinearAltitudeTape, altitude); }
};

// Near ticks span columns 6..12, labelled ticks 6..15: column 10 shows both, column 14 only
// the labelled ones.
struct TickRows {
    float altitude;
    std::set<int> labelled;   // rows of kind-0 ticks
    std::set<int> nearAbove;  // visible rows of the upper band ticks
    std::set<int> nearBelow;  // visible rows of the lower band ticks
};

TEST_F(NonLinearAltitudeRender, TicksAreConfinedToTheirBands) {
    const TickRows cases[] = {
        // 1027: near ticks below from 0 ft (341) up, drawn in the ground clip; 1000 (201) and
        // the upper band's 1000 (167) and 1500 (97) fall outside their clips.
        {1027.0f, {6, 19, 35, 57, 81}, {111, 125, 139, 153}, {215, 229, 243, 257, 271, 285, 299, 313, 327, 341}},
        // 5321: 5800 on row 96 and 4800 on row 270 are clipped away.
        {5321.0f, {6, 24, 47, 85, 302, 333}, {110, 124, 138, 152}, {214, 228, 242, 256}},
    };
    for (const TickRows& c : cases) {
        SCOPED_TRACE(c.altitude);
        const Surface& s = Draw(c.altitude);
        PictureOnFailure picture(s, "nl_altitude_" + std::to_string(int(c.altitude)));
        std::set<int> all = c.labelled;
        all.insert(c.nearAbove.begin(), c.nearAbove.end());
        all.insert(c.nearBelow.begin(), c.nearBelow.end());
        EXPECT_EQ(RowsOfColour(s, 10, 0, 362, kDarkPen), all);
        EXPECT_EQ(RowsOfColour(s, 6, 0, 362, kDarkPen), all);
        EXPECT_EQ(RowsOfColour(s, 12, 0, 362, kDarkPen), all);
        EXPECT_EQ(RowsOfColour(s, 14, 0, 362, kDarkPen), c.labelled);
        EXPECT_EQ(RowsOfColour(s, 15, 0, 362, kDarkPen), c.labelled);
        EXPECT_TRUE(RowsOfColour(s, 5, 0, 362, kDarkPen).empty());
        EXPECT_TRUE(RowsOfColour(s, 16, 0, 362, kDarkPen).empty());
    }
}

TEST_F(NonLinearAltitudeRender, GroundBlockAndMarkerAt1027Feet) {
    const Surface& s = Draw(1027.0f);
    PictureOnFailure picture(s, "nl_altitude_1027_ground");
    // Brown from row 343 to the surface's last row across columns 2..56; near-tick labels
    // are drawn over it, so test a column clear of them.
    expectColumnSpan(s, 20, 343, 362, kBrown);
    EXPECT_NE(s.Row(342)[20], kBrown);
    expectRowSpan(s, 350, 2, 57, kBrown);
    EXPECT_NE(s.Row(350)[1], kBrown);
    EXPECT_NE(s.Row(350)[57], kBrown);
    // The 18000-ft marker on row 12, columns 3..55, over everything else.
    expectRowSpan(s, 12, 3, 56, kThinBlue);
    EXPECT_NE(s.Row(12)[2], kThinBlue);
    EXPECT_NE(s.Row(12)[56], kThinBlue);
    EXPECT_EQ(RowsOfColour(s, 30, 0, 362, kThinBlue), std::set<int>{12});
}

TEST_F(NonLinearAltitudeRender, NoGroundOrMarkerWhereNoneIsDue) {
    // 5321: no ground block (groundY is the bottom), the marker on row 14.
    const Surface& s = Draw(5321.0f);
    PictureOnFailure picture(s, "nl_altitude_5321_marker");
    EXPECT_TRUE(Empty(inkBounds(s, RECT{0, 0, 59, 362}, [](uint32_t p) { return p == kBrown; })));
    EXPECT_EQ(RowsOfColour(s, 30, 0, 362, kThinBlue), std::set<int>{14});
    // 18000 ft: the marker line would fall in the readout window and is hidden.
    Draw(18000.0f);
    EXPECT_TRUE(Empty(inkBounds(s, RECT{0, 0, 59, 362}, [](uint32_t p) { return p == kThinBlue; })));
}

TEST_F(NonLinearAltitudeRender, LabelsFollowTheirTicks) {
    const Surface& s = Draw(5321.0f);
    PictureOnFailure picture(s, "nl_altitude_5321_labels");
    // Labelled ticks: cream text with its right edge at 53 and its top 7 rows above the tick.
    for (int row : {24, 47, 85, 302, 333}) {
        const RECT ink = inkBounds(s, RECT{17, row - 7, 56, row + 5}, IsCreamInk);
        ExpectTopRightText(ink, 53, row - 7, "label of row " + std::to_string(row));
    }
    // The label of row 6 starts on row -1: the surface edge cuts its first row.
    const RECT top = inkBounds(s, RECT{17, 0, 56, 12}, IsCreamInk);
    ExpectRightEdge(top, 53, "20000");
    // The labels of 5800 (row 96) and 4800 (row 270) lie outside the band clips.
    EXPECT_TRUE(Empty(inkBounds(s, RECT{17, 89, 56, 100}, IsCreamInk)));
    EXPECT_TRUE(Empty(inkBounds(s, RECT{17, 262, 56, 290}, IsCreamInk)));
    // Near-tick labels of 5600 (row 124) and 5200 (row 214).
    ExpectTopAligned12(inkBounds(s, RECT{17, 112, 56, 130}, IsCreamInk), 117, "5600");
    ExpectTopAligned12(inkBounds(s, RECT{17, 205, 56, 222}, IsCreamInk), 207, "5200");
}

TEST_F(NonLinearAltitudeRender, ReadoutHundredsAndRollingDigits) {
    const Surface& s = Draw(1027.0f);
    PictureOnFailure picture(s, "nl_altitude_1027_readout");
    // "10" in height 16 ends at column 35 on baseline 187.
    const RECT hundreds = inkBounds(s, RECT{4, 170, 37, 192}, IsLightInk);
    ExpectRightEdge(hundreds, 35, "10");
    ExpectOnBaseline(hundreds, 187, "10");

    // Rows 1040, 1030, 1020, 1010 on baselines 171, 182, 193, 204, cut to the window
    // (columns 37..51, rows 165..196): baseline rows stay dark between the digits.
    const RECT window{37, 150, 56, 210};
    const RECT drum = inkBounds(s, window, IsLightInk);
    EXPECT_EQ(drum.top, 165) << DescribeRect(drum);
    EXPECT_EQ(drum.bottom, 197) << DescribeRect(drum);
    EXPECT_LE(drum.right, 52) << DescribeRect(drum);
    for (int baseline : {171, 182, 193})
        EXPECT_TRUE(Empty(inkBounds(s, RECT{37, baseline, 52, baseline + 1}, IsLightInk))) << "row " << baseline;
    for (int row : {168, 177, 188, 195})
        EXPECT_FALSE(Empty(inkBounds(s, RECT{37, row, 52, row + 1}, IsLightInk))) << "row " << row;
}

TEST_F(NonLinearAltitudeRender, NoHundredsBelow100Feet) {
    const Surface& s = Draw(99.0f);
    PictureOnFailure picture(s, "nl_altitude_99");
    EXPECT_TRUE(Empty(inkBounds(s, RECT{0, 165, 37, 197}, IsLightInk)));
    // Below ten feet the rows under the zero row hold -10 and -20: the window shows their
    // digits, the minus signs fall left of it.
    Draw(5.0f);
    EXPECT_TRUE(Empty(inkBounds(s, RECT{0, 165, 37, 197}, IsLightInk)));
    const RECT drum = inkBounds(s, RECT{37, 150, 56, 210}, IsLightInk);
    EXPECT_EQ(drum.bottom, 197) << DescribeRect(drum);
}

TEST_F(NonLinearAltitudeRender, LeavesPenFontAndTextStateAsItFoundThem) {
    ExpectContextRestored(altitudeSurface.dc, [&] { Draw(1027.0f); });
}

}  // namespace

namespace {

// Every altitude the flight state can hold draws within the tape: its frame's outer column
// and the rows of the drum window's edges keep the background picture's colours.
TEST_F(NonLinearAltitudeRender, EveryAltitudeDrawsInsideTheFrame) {
    const Surface& s = Draw(0.0f);
    std::vector<uint32_t> frame;
    for (int y = 0; y < 362; ++y)
        frame.push_back(s.Row(y)[0]);
    for (int a = 0; a <= 55000; a += 7) {
        Draw(float(a));
        for (int y = 0; y < 362; ++y)
            ASSERT_EQ(s.Row(y)[0], frame[size_t(y)]) << a << " ft, row " << y;
        ASSERT_GE(groundY, 205) << a;
        ASSERT_LE(groundY, 362) << a;
    }
}

}  // namespace
