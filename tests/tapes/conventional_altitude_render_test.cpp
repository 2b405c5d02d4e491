// The conventional altitude tape: its tick list and its picture on the altitude surface.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/render_checks.h"

using namespace render_checks;

namespace {

// Tests the conventional altitude tape in two stages. The tick list and readout numbers that
// Update leaves are compared with values written out by hand, and the picture that Render makes of
// them is searched for ink on the matching rows. A failure in the picture alone therefore points
// to the drawing rather than the list. Both stages use the application's one tape object, whose
// state outlives an Update that it refuses, so the tests set a valid altitude first.
constexpr int kMark = ConventionalAltitudeTape::kTickMark;
constexpr int kLabel = ConventionalAltitudeTape::kLabel;

// A tick list entry in a form that compares by value. List order counts too, as whole vectors are
// compared.
struct Entry {
    int kind;
    int value;
    int y;
    std::string text;
    bool operator==(const Entry&) const = default;
};

// Lets GoogleTest print entries readably when two lists differ; it finds the operator through the
// type's namespace.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.kind << ", " << e.value << ", " << e.y << ", \"" << e.text << "\"}";
}

std::vector<Entry> Entries(const TickList& ticks) {
    std::vector<Entry> entries;
    // Text is compared for labels only; a mark's text is blanked, whatever the list holds there.
    for (const TickEntry& e : ticks)
        entries.push_back({e.kind, e.value, e.y, e.kind == kLabel ? e.text : ""});
    return entries;
}

// A mark and, unless it is too near the readout, its label three rows higher.
std::vector<Entry> MarksAndLabels(const std::vector<std::pair<int, int>>& marks, std::set<int> unlabelled = {}) {
    std::vector<Entry> entries;
    for (auto [value, y] : marks) {
        entries.push_back({kMark, value, y, ""});
        if (!unlabelled.count(value))
            entries.push_back({kLabel, value, y - 3, std::to_string(value)});
    }
    return entries;
}

// Binds the shared drawing helper to this tape; the picture lands in the one altitude surface,
// which the next Draw reuses.
class ConventionalAltitude : public StartedApp {
protected:
    const Surface& Draw(float altitude) { return DrawAltitudeTape(conventionalAltitudeTape, altitude); }
};

struct ListCase {
    float altitude;
    std::vector<Entry> entries;
    int hundreds, above, tens, below;
};

// At 5321 ft the 5300 mark would fall on the readout and is not listed, while 5400 on row 156
// keeps its mark but loses its label. The drum shows tens cut down, not rounded, with its
// neighbours wrapping within the hundred: 99 ft gives 90 with 0 above and 80 below, and 0 ft gives
// 0 with 90 below.
TEST_F(ConventionalAltitude, UpdateListsMarksAndLabelsAwayFromTheReadout) {
    const ListCase cases[] = {
        {5321.0f,
         MarksAndLabels({{5800, 29}, {5700, 61}, {5600, 92}, {5500, 124}, {5400, 156}, {5200, 219}, {5100, 250},
                         {5000, 282}, {4900, 314}, {4800, 345}},
                        {5400}),
         53, 30, 20, 10},
        {0.0f,
         MarksAndLabels({{500, 22}, {400, 54}, {300, 86}, {200, 117}, {100, 149}, {-100, 212}, {-200, 244},
                         {-300, 275}, {-400, 307}, {-500, 339}}),
         0, 10, 0, 90},
        {99.0f, {}, 0, 0, 90, 80},
        {12345.0f, {}, 123, 50, 40, 30},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.altitude);
        conventionalAltitudeTape.Update(c.altitude);
        // An empty list in the table means that the entries are not spelled out for that altitude,
        // not that none are expected.
        if (!c.entries.empty()) {
            EXPECT_EQ(Entries(conventionalAltitudeTape.ticks), c.entries);
        }
        // The stored size must agree with what iteration yields.
        EXPECT_EQ(conventionalAltitudeTape.ticks.size, int(Entries(conventionalAltitudeTape.ticks).size()));
        EXPECT_EQ(conventionalAltitudeTape.hundreds, c.hundreds);
        EXPECT_EQ(conventionalAltitudeTape.drumTensAbove, c.above);
        EXPECT_EQ(conventionalAltitudeTape.drumTens, c.tens);
        EXPECT_EQ(conventionalAltitudeTape.drumTensBelow, c.below);
    }
}

// Nothing is reset between the bad values, so the state of 5321 ft must survive all four in a row.
// Even -0.5, which would cut down to 0, is refused.
TEST_F(ConventionalAltitude, NegativeOrInvalidAltitudeKeepsThePreviousState) {
    conventionalAltitudeTape.Update(5321.0f);
    const std::vector<Entry> before = Entries(conventionalAltitudeTape.ticks);
    for (float bad : {-1.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        conventionalAltitudeTape.Update(bad);
        EXPECT_EQ(Entries(conventionalAltitudeTape.ticks), before) << bad;
        EXPECT_EQ(conventionalAltitudeTape.hundreds, 53) << bad;
        EXPECT_EQ(conventionalAltitudeTape.drumTens, 20) << bad;
    }
}

// Entries run from the highest altitude to the lowest, so front and back are the ends of the
// visible range, 500 ft either side.
TEST_F(ConventionalAltitude, TopLabelsAt55000Feet) {
    conventionalAltitudeTape.Update(55000.0f);
    std::vector<std::string> labels;
    for (const TickEntry& e : conventionalAltitudeTape.ticks) {
        if (e.kind == kLabel)
            labels.push_back(e.text);
    }
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), "55500");
    EXPECT_EQ(labels.back(), "54500");
    EXPECT_EQ(conventionalAltitudeTape.hundreds, 550);
}

struct PictureCase {
    float altitude;
    std::set<int> marks;      // rows of the tick marks (columns 6..15)
    std::vector<int> labels;  // rows of the labelled marks
    // Least ink width in columns: 14 for two digits such as "53", 22 for three such as "123".
    int hundredsMinWidth;     // 0: no large digits
};

TEST_F(ConventionalAltitude, PictureShowsMarksLabelsAndReadout) {
    const PictureCase cases[] = {
        {5321.0f, {29, 61, 92, 124, 156, 219, 250, 282, 314, 345}, {29, 61, 92, 124, 219, 250, 282, 314, 345}, 14},
        {0.0f, {22, 54, 86, 117, 149, 212, 244, 275, 307, 339}, {22, 54, 86, 117, 149, 212, 244, 275, 307, 339}, 0},
        {99.9f, {}, {}, 0},
        {12345.0f, {}, {}, 22},
        {55000.0f, {22, 54, 86, 117, 149, 212, 244, 275, 307, 339}, {22, 339}, 22},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.altitude);
        const Surface& s = Draw(c.altitude);
        PictureOnFailure picture(s, "conventional_altitude_" + std::to_string(int(c.altitude)));

        // No marks in the table means their rows are not checked for this case; the columns beside
        // them still are.
        if (!c.marks.empty()) {
            EXPECT_EQ(RowsOfColour(s, 6, 0, 362, kDarkPen), c.marks);
            EXPECT_EQ(RowsOfColour(s, 15, 0, 362, kDarkPen), c.marks);
        }
        EXPECT_TRUE(RowsOfColour(s, 5, 0, 362, kDarkPen).empty());
        EXPECT_TRUE(RowsOfColour(s, 16, 0, 362, kDarkPen).empty());
        for (int row : c.labels) {
            // Label text: right edge at 53, top ten rows above the mark.
            const RECT ink = inkBounds(s, RECT{17, row - 10, 56, row + 2}, IsCreamInk);
            // A label's list entry lies 3 rows above its mark and its text starts 7 rows higher
            // still, so the mark on row 219 has its text top at 209.
            ExpectTopRightText(ink, 53, row - 10, "label of row " + std::to_string(row));
        }

        // Large digits end at column 35 on baseline 187; below 100 ft the hatching shows.
        const RECT hundreds = inkBounds(s, RECT{3, 168, 37, 192}, IsLightInk);
        if (c.hundredsMinWidth == 0) {
            EXPECT_TRUE(Empty(hundreds)) << DescribeRect(hundreds);
        } else {
            ExpectRightEdge(hundreds, 35, "hundreds");
            ExpectOnBaseline(hundreds, 187, "hundreds");
            EXPECT_GE(hundreds.right - hundreds.left, c.hundredsMinWidth) << DescribeRect(hundreds);
        }
        // Three drum rows, two digits each, right edge 53, baselines 175, 186 and 197.
        for (int baseline : {175, 186, 197}) {
            // The baselines are 11 rows apart and each box is 11 rows tall, so the boxes meet
            // without overlapping and a digit counts for one drum row only.
            const RECT drum = inkBounds(s, RECT{37, baseline - 11, 56, baseline}, IsLightInk);
            ExpectRightEdge(drum, 53, "drum row " + std::to_string(baseline));
            ExpectOnBaseline(drum, baseline, "drum row " + std::to_string(baseline));
            // Holds at 0 ft as well, where the middle row's tens are 0 and two digits must still
            // show.
            EXPECT_GE(drum.right - drum.left, 12) << "two digits " << DescribeRect(drum);
        }
    }
}

TEST_F(ConventionalAltitude, LeavesTheContextAsItFoundIt) {
    // 5321 ft brings marks, labels and large digits into the drawing, so the check covers the
    // settings and objects used for these.
    ExpectContextRestored(altitudeSurface.dc, [&] { Draw(5321.0f); });
}

}  // namespace
