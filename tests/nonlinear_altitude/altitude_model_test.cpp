/*
 * Checks the numbers a non-linear altitude tape works out for an altitude, such as tick rows and
 * texts, the ground and marker rows and the drum digits, without drawing anything. The tape must
 * be given its geometry by Init before an Update; each Update then leaves its ticks in the tape's
 * own list, tagged by kind, and further results in variables that are not members of the tape.
 * Those variables outlive a single test, so a test that reads them calls Update first. Worked
 * examples pin exact rows at chosen altitudes, while sweeps in one-foot steps look for spots where
 * a general rule breaks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "nonlinear_altitude/NonLinearAltitudeModel.h"
#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "tests/support/case_names.h"
#include "tests/support/tick_rows.h"

namespace {

// The entries of one kind, in list order.
TickRows OfKind(const NonLinearAltitudeModel& tape, int kind) { return RowsOfKind(tape.ticks, kind); }

// Kinds in list order, each kind's entries appended as one run: above, below, labels.
bool KindsInStepOrder(const NonLinearAltitudeModel& tape) {
    // The furthest run reached so far: 0 above, 1 below, 2 labels. It may skip a run that has no
    // entries but must not fall back.
    int stage = 0;
    for (const TickEntry& e : tape.ticks) {
        // An entry of an unknown kind maps to -1, which is below every stage, so it fails the
        // order check as well.
        const int s = e.kind == NonLinearAltitudeModel::kNearAbove   ? 0
                      : e.kind == NonLinearAltitudeModel::kNearBelow ? 1
                      : e.kind == NonLinearAltitudeModel::kScaleLabel ? 2
                                                                     : -1;
        if (s < stage)
            return false;
        stage = s;
    }
    // An empty list also ends here and counts as ordered, so callers check the number of entries
    // separately.
    return true;
}

// gtest builds a new fixture for each test and each parameter, so no test sees ticks left in the
// tape by another.
class AltitudeTape : public testing::Test {
protected:
    // Null handles are enough because these tests call only Init, Update and the static scale
    // functions, and read the results.
    void SetUp() override { tape.Init(HDC(), Rect(0, 0, 59, 362), HBITMAP()); }
    NonLinearAltitudeModel tape;
};

// Pins what Init alone derives from the area, before any Update: the centre row 181 is half of the
// height 362.
TEST_F(AltitudeTape, InitGeometry) {
    EXPECT_EQ(tape.centreY, 181);
    EXPECT_EQ(tape.halfSpan, 174);
    EXPECT_EQ(tape.readoutHalfHeight, 22);
    EXPECT_EQ(tape.bandCount, 5);
    EXPECT_EQ(tape.linearZoneLength, 63);
    EXPECT_EQ(tape.area, Rect(0, 0, 59, 362));
}

// One altitude with all that Update should yield for it. The last three values are compared with
// the variables outside the tape, not with its members.
struct Example {
    int altitude;
    TickRows above, below, labels;
    int nearGround, groundY, markerY;
};

// gtest finds this through the argument's namespace, so it has to stay beside Example; otherwise
// failures would show the parameter as raw bytes.
void PrintTo(const Example& x, std::ostream* os) { *os << x.altitude << " ft"; }

// "altitude_5321"
std::string CaseName(const testing::TestParamInfo<Example>& info) {
    // Test names must be unique and hold only letters, digits and underscores, so two examples
    // can't share an altitude and a negative one would need another spelling.
    return "altitude_" + std::to_string(info.param.altitude);
}

// Takes the parameter interface alone rather than TestWithParam, which would bring in
// testing::Test a second time beside the one from AltitudeTape.
class AltitudeExamples : public AltitudeTape, public testing::WithParamInterface<Example> {};

TEST_P(AltitudeExamples, TicksGroundAndMarker) {
    const Example& x = GetParam();
    tape.Update(float(x.altitude));
    EXPECT_EQ(OfKind(tape, NonLinearAltitudeModel::kNearAbove), x.above);
    EXPECT_EQ(OfKind(tape, NonLinearAltitudeModel::kNearBelow), x.below);
    EXPECT_EQ(OfKind(tape, NonLinearAltitudeModel::kScaleLabel), x.labels);
    // The three filters above pass over entries of any other kind; comparing the total with their
    // sum catches a stray one.
    EXPECT_EQ(tape.ticks.size, int32_t(x.above.size() + x.below.size() + x.labels.size()));
    EXPECT_TRUE(KindsInStepOrder(tape));
    EXPECT_EQ(nearGround, x.nearGround);
    EXPECT_EQ(groundY, x.groundY);
    EXPECT_EQ(markerY, x.markerY);
    EXPECT_EQ(altitudeFeet, x.altitude);
    // Integer division drops the last digit: 5321 / 10 * 10 gives 5320.
    EXPECT_EQ(altitudeTens, x.altitude / 10 * 10);
}

// Near ticks read {value, row, text}, and an empty text is a tick without a label. They stand 14
// rows per 100 ft apart, and a value found in both near runs lies 34 rows lower in the second: at
// 5321 ft, 5300 is on row 166 above and row 200 below. Up to 1150 ft the lower run counts up from
// 0; from 1151 ft it counts down from the altitude.
INSTANTIATE_TEST_SUITE_P(
    Altitudes, AltitudeExamples,
    testing::Values(
        // On the ground: the lower zone holds only 0 and 100, both under the readout.
        Example{0,
                {{0, 164, "0"}, {100, 150, ""}, {200, 136, "200"}, {300, 122, ""}, {400, 108, "400"}, {500, 94, ""}},
                {{0, 198, "0"}, {100, 184, "100"}},
                Labels({{20000, 6}, {15000, 19}, {10000, 33}, {5000, 53}, {1000, 81}}),
                1, 205, 12},
        // Near the ground every lower tick is labelled and the ground shows 2 rows below 0 ft.
        Example{1027,
                {{1000, 167, "1000"}, {1100, 153, ""}, {1200, 139, "1200"}, {1300, 125, ""}, {1400, 111, "1400"},
                 {1500, 97, ""}},
                {{0, 341, "0"}, {100, 327, "100"}, {200, 313, "200"}, {300, 299, "300"}, {400, 285, "400"},
                 {500, 271, "500"}, {600, 257, "600"}, {700, 243, "700"}, {800, 229, "800"}, {900, 215, "900"},
                 {1000, 201, "1000"}},
                Labels({{20000, 6}, {15000, 19}, {10000, 35}, {5000, 57}, {2000, 81}}),
                1, 343, 12},
        Example{1149,
                {{1100, 170, ""}, {1200, 156, "1200"}, {1300, 142, ""}, {1400, 128, "1400"}, {1500, 114, ""},
                 {1600, 100, "1600"}},
                {{0, 358, "0"}, {100, 344, "100"}, {200, 330, "200"}, {300, 316, "300"}, {400, 302, "400"},
                 {500, 288, "500"}, {600, 274, "600"}, {700, 260, "700"}, {800, 246, "800"}, {900, 232, "900"},
                 {1000, 218, "1000"}, {1100, 204, "1100"}, {1200, 190, "1200"}},
                Labels({{20000, 6}, {15000, 20}, {10000, 35}, {5000, 57}, {2000, 82}}),
                1, 360, 12},
        // Still near the ground, but the ground block is gone.
        Example{1150,
                {{1100, 171, ""}, {1200, 157, "1200"}, {1300, 143, ""}, {1400, 129, "1400"}, {1500, 115, ""},
                 {1600, 101, "1600"}},
                {{0, 359, "0"}, {100, 345, "100"}, {200, 331, "200"}, {300, 317, "300"}, {400, 303, "400"},
                 {500, 289, "500"}, {600, 275, "600"}, {700, 261, "700"}, {800, 247, "800"}, {900, 233, "900"},
                 {1000, 219, "1000"}, {1100, 205, "1100"}, {1200, 191, "1200"}},
                Labels({{20000, 6}, {15000, 20}, {10000, 35}, {5000, 57}, {2000, 82}}),
                1, 362, 12},
        // Above 1150 ft the lower zone is compressed; 500 is listed twice.
        Example{1151,
                {{1100, 171, ""}, {1200, 157, "1200"}, {1300, 143, ""}, {1400, 129, "1400"}, {1500, 115, ""},
                 {1600, 101, "1600"}},
                {{1200, 191, "1200"}, {1100, 205, ""}, {1000, 219, "1000"}, {900, 233, ""}, {800, 247, "800"},
                 {700, 261, ""}},
                Labels({{20000, 6}, {15000, 20}, {10000, 35}, {5000, 57}, {2000, 82}, {500, 313}, {500, 313},
                        {100, 348}}),
                0, 362, 12},
        // The start-up altitude.
        Example{5321,
                {{5300, 166, ""}, {5400, 152, "5400"}, {5500, 138, ""}, {5600, 124, "5600"}, {5700, 110, ""},
                 {5800, 96, "5800"}},
                {{5300, 200, ""}, {5200, 214, "5200"}, {5100, 228, ""}, {5000, 242, "5000"}, {4900, 256, ""},
                 {4800, 270, "4800"}},
                Labels({{20000, 6}, {15000, 24}, {10000, 47}, {6000, 85}, {2000, 333}, {4000, 302}}),
                0, 362, 14},
        // Band 3: the 5000-ft run straddles the linear zones; 20000 comes twice.
        Example{17919,
                {{17900, 166, ""}, {18000, 152, "18000"}, {18100, 138, ""}, {18200, 124, "18200"}, {18300, 110, ""},
                 {18400, 96, "18400"}},
                {{17900, 200, ""}, {17800, 214, "17800"}, {17700, 228, ""}, {17600, 242, "17600"}, {17500, 256, ""},
                 {17400, 270, "17400"}},
                Labels({{5000, 341}, {10000, 324}, {15000, 299}, {20000, 69}, {25000, 41}, {30000, 23}, {35000, 9},
                        {20000, 69}}),
                0, 362, 151},
        // Band 5: the last of the upper run lies above the scale top's row.
        Example{29500,
                {{29500, 164, ""}, {29600, 150, "29600"}, {29700, 136, ""}, {29800, 122, "29800"}, {29900, 108, ""},
                 {30000, 94, "30000"}},
                {{29500, 198, ""}, {29400, 212, "29400"}, {29300, 226, ""}, {29200, 240, "29200"}, {29100, 254, ""},
                 {29000, 268, "29000"}},
                Labels({{40000, 43}, {50000, 22}, {60000, 5}, {32000, 72}, {10000, 338}, {20000, 315}, {25000, 299}}),
                0, 362, 320}),
    CaseName);

TEST_F(AltitudeTape, LabelledValuesOfEachBand) {
    struct Case {
        int altitude;
        TickRows labels;
    };
    // Repeated entries, such as 2000 twice on row 305 at 3000 ft, are part of the expected list.
    // The pair 9999 and 10000 straddles a band edge: the choice and order of labels change there,
    // but 5000, 15000 and 20000 keep rows 327, 34 and 6.
    const Case cases[] = {
        {1000, Labels({{20000, 6}, {15000, 19}, {10000, 35}, {5000, 57}, {2000, 81}})},
        {3000, Labels({{20000, 6}, {15000, 21}, {10000, 40}, {5000, 69}, {4000, 80}, {500, 345}, {1000, 334},
                       {2000, 305}, {2000, 305}})},
        {4000, Labels({{20000, 6}, {15000, 22}, {10000, 42}, {5000, 80}, {5000, 80}, {1000, 341},
                       {2000, 324}, {3000, 299}, {3000, 299}})},
        {9999, Labels({{20000, 6}, {15000, 34}, {11000, 75}, {2000, 345}, {5000, 327}, {9000, 286}})},
        {10000, Labels({{5000, 327}, {15000, 34}, {20000, 6}, {8000, 301}, {12000, 60}})},
        {24000, Labels({{10000, 333}, {20000, 300}, {30000, 52}, {40000, 23}, {26000, 73}})},
        {45000, Labels({{50000, 46}, {60000, 6}, {46000, 79}, {10000, 344}, {20000, 332}, {30000, 316}, {40000, 294},
                        {40000, 294}})},
        {55000, Labels({{60000, 6}, {56000, 66}, {10000, 346}, {20000, 336}, {30000, 325}, {40000, 311},
                        {50000, 291}, {50000, 291}})},
    };
    for (const Case& c : cases) {
        tape.Update(float(c.altitude));
        EXPECT_EQ(OfKind(tape, NonLinearAltitudeModel::kScaleLabel), c.labels) << c.altitude;
    }
}

// Two labels of different values under ten rows apart print into one blob. Each range below
// printed such a pair; of the two, the rounder value stays (on a tie, the one listed first).
TEST_F(AltitudeTape, NoTwoLabelsPrintIntoEachOther) {
    // Both ends are included. The kept and dropped values are looked up at the first altitude
    // only; the spacing is checked at every foot.
    struct Range {
        int from, to;
        int kept, dropped;  // at `from`
    };
    // The ranges start where a pair gets too close. At 3000 ft the labels 1000 and 500 sit on rows
    // 334 and 345, 11 apart, and both stay; by 3230 ft 500 has to go.
    const Range ranges[] = {
        {2490, 2689, 5000, 4000},   {3230, 4999, 1000, 500},    {4850, 4999, 1000, 500},
        {11490, 12051, 15000, 14000}, {16330, 16429, 15000, 14000}, {17330, 18429, 15000, 16000},
    };
    // Reads the list the latest Update left. The kind is tested too because a near tick can carry
    // a round value: at 5321 ft, 5000 is a near tick but not a scale label.
    auto labelled = [&](int value) {
        for (const TickEntry& e : tape.ticks) {
            if (e.kind == NonLinearAltitudeModel::kScaleLabel && e.value == value)
                return true;
        }
        return false;
    };
    for (const Range& r : ranges) {
        tape.Update(float(r.from));
        EXPECT_TRUE(labelled(r.kept)) << r.from << " ft: " << r.kept;
        EXPECT_FALSE(labelled(r.dropped)) << r.from << " ft: " << r.dropped;
        for (int a = r.from; a <= r.to; ++a) {
            tape.Update(float(a));
            const TickRows labels = OfKind(tape, NonLinearAltitudeModel::kScaleLabel);
            for (size_t i = 0; i < labels.size(); ++i) {
                for (size_t j = i + 1; j < labels.size(); ++j) {
                    // The same value listed twice is no clash: at 17919 ft both entries for 20000
                    // lie on row 69 and print the same text over itself.
                    if (labels[i].value == labels[j].value)
                        continue;
                    // A gap of exactly ten rows is still accepted.
                    EXPECT_GE(std::abs(labels[i].y - labels[j].y), 10)
                        << a << " ft: " << labels[i].value << " and " << labels[j].value;
                }
            }
        }
    }
}

TEST_F(AltitudeTape, GroundBlock) {
    struct Case {
        int altitude, groundY;
    };
    // Raised to the row under the readout up to 42 ft; absent from 1150 ft.
    for (const Case c : {Case{0, 205}, {35, 205}, {42, 205}, {43, 206}, {1000, 340}, {1149, 360}, {1150, 362},
                         {5321, 362}}) {
        tape.Update(float(c.altitude));
        EXPECT_EQ(groundY, c.groundY) << c.altitude;
    }
}

TEST_F(AltitudeTape, MarkerHiddenOnlyNearTheReadout) {
    struct Case {
        int altitude, markerY;
    };
    // The last visible rows on either side, 151 and 213, are 30 above and 32 below the centre row
    // 181. Between them, from 17920 to 18089 ft, the row is -1, which hides the marker.
    for (const Case c : {Case{17919, 151}, {17920, -1}, {18000, -1}, {18089, -1}, {18090, 213}, {0, 12},
                         {9999, 17}, {24000, 309}}) {
        tape.Update(float(c.altitude));
        EXPECT_EQ(markerY, c.markerY) << c.altitude;
    }
}

TEST(AltitudeScale, BandsAndScaleTop) {
    struct Case {
        int altitude, band, top;
    };
    // A band starts at its lower limit, so 999 is in band 0 and 1000 in band 1. The scale top is
    // twice the altitude, held between 20000 and 60000: 10000 still gives 20000, 19999 gives
    // 39998, and 55000 gives 60000.
    const Case cases[] = {
        {0, 0, 20000},     {999, 0, 20000},   {1000, 1, 20000},  {4999, 1, 20000},  {5000, 2, 20000},
        {9999, 2, 20000},  {10000, 3, 20000}, {19999, 3, 39998}, {20000, 4, 40000}, {27999, 4, 55998},
        {28000, 5, 56000}, {29999, 5, 59998}, {30000, 5, 60000}, {55000, 5, 60000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NonLinearAltitudeModel::LabelBand(c.altitude), c.band) << c.altitude;
        EXPECT_EQ(NonLinearAltitudeModel::TapeScaleTop(c.altitude), c.top) << c.altitude;
    }
}

TEST_F(AltitudeTape, ReadoutDrum) {
    struct Case {
        float altitude;
        int hundreds, tens, above, below;
    };
    // The tens wrap within 0 to 90 without touching the hundreds: at 99 ft the digit pair above 90
    // is 0, and at 0 ft the one below is 90. For 1009.9 the fraction goes first, so the tens stay
    // 0 instead of rounding up to 10.
    const Case cases[] = {
        {5321, 53, 20, 30, 10}, {0, 0, 0, 10, 90},     {99, 0, 90, 0, 80},
        {12345, 123, 40, 50, 30}, {55000, 550, 0, 10, 90}, {1009.9f, 10, 0, 10, 90},
    };
    for (const Case& c : cases) {
        tape.Update(c.altitude);
        EXPECT_EQ(tape.hundreds, c.hundreds) << c.altitude;
        EXPECT_EQ(tape.drumTens, c.tens) << c.altitude;
        EXPECT_EQ(tape.drumTensAbove, c.above) << c.altitude;
        EXPECT_EQ(tape.drumTensBelow, c.below) << c.altitude;
    }
}

// A rejected altitude leaves every part of the last state as it was.
TEST_F(AltitudeTape, RejectedAltitudesKeepThePreviousState) {
    // -0.5 would become 0, a valid altitude, if its fraction were dropped before the sign was
    // checked. 3e9 is finite but does not fit a 32-bit int, and NaN makes every ordered comparison
    // false.
    const float rejected[] = {-1.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 3e9f};
    for (float bad : rejected) {
        // Sets the same starting state before each bad value, so one failure can't carry over into
        // the next pass.
        tape.Update(5321);
        const TickRows before = OfKind(tape, NonLinearAltitudeModel::kScaleLabel);
        // The node's address is kept as well as the values, to notice a list that was emptied and
        // refilled with equal entries on new nodes.
        const TickList::Node* first = tape.ticks.begin().node();
        tape.Update(bad);
        EXPECT_EQ(tape.ticks.begin().node(), first) << bad;
        EXPECT_EQ(OfKind(tape, NonLinearAltitudeModel::kScaleLabel), before) << bad;
        // Six near ticks above, six below and six scale labels.
        EXPECT_EQ(tape.ticks.size, 18) << bad;
        EXPECT_EQ(altitudeFeet, 5321) << bad;
        EXPECT_EQ(altitudeTens, 5320) << bad;
        EXPECT_EQ(markerY, 14) << bad;
        EXPECT_EQ(groundY, 362) << bad;
        EXPECT_EQ(nearGround, 0) << bad;
        EXPECT_EQ(tape.hundreds, 53) << bad;
        EXPECT_EQ(tape.drumTens, 20) << bad;
    }
}

TEST_F(AltitudeTape, FractionsOfAFootAreDropped) {
    tape.Update(5321.9f);
    EXPECT_EQ(altitudeFeet, 5321);
    // Dropped, not rounded: 0.7 becomes 0 rather than 1, and unlike -0.5 it is accepted.
    tape.Update(0.7f);
    EXPECT_EQ(altitudeFeet, 0);
    EXPECT_EQ(nearGround, 1);
}

TEST_F(AltitudeTape, RepeatedUpdatesGiveIdenticalLists) {
    for (int a : {0, 1151, 5321, 29500}) {
        tape.Update(float(a));
        // A copy, because the second Update works on the same list.
        std::vector<TickEntry> first(tape.ticks.begin(), tape.ticks.end());
        tape.Update(float(a));
        std::vector<TickEntry> second(tape.ticks.begin(), tape.ticks.end());
        // Stops the test on a mismatch, since the loop below indexes both copies by the first
        // one's size. Ticks appended to the old list instead of replacing it would show up here.
        ASSERT_EQ(first.size(), second.size()) << a;
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].kind, second[i].kind) << a << " ft, entry " << i;
            EXPECT_EQ(first[i].value, second[i].value) << a << " ft, entry " << i;
            EXPECT_EQ(first[i].y, second[i].y) << a << " ft, entry " << i;
            // Compares the characters, not the addresses of the texts.
            EXPECT_STREQ(first[i].text, second[i].text) << a << " ft, entry " << i;
        }
    }
}

// Across the flight range every tick that can show, the ground and the marker stay on
// the surface or just above it; run under the sanitizers this also proves that no
// conversion or square root goes astray. Above 28000 ft the run of ten thousands may end
// with a value beyond the scale top, which lies above the scale top's row, possibly off
// the surface, and so never shows inside the tape.
TEST_F(AltitudeTape, SweepKeepsEveryRowOnTheSurface) {
    // A float holds each of these whole numbers exactly, so every foot is tested as itself.
    for (int a = 0; a <= 55000; ++a) {
        tape.Update(float(a));
        const int top = NonLinearAltitudeModel::TapeScaleTop(a);
        int bad = 0;
        for (const TickEntry& e : tape.ticks) {
            // At 29500 ft the scale top is 59000, yet 60000 is listed, on row 5. Such a label only
            // has to be no lower than row 6, the row of the scale top, and may lie any distance
            // above it.
            if (e.kind == NonLinearAltitudeModel::kScaleLabel && e.value > top)
                bad += e.y > 6;
            else
                bad += e.y < -1 || e.y > 380;
        }
        bad += groundY < 205 || groundY > 362;
        bad += markerY < -1 || markerY > 380;
        // Shows that Update accepted this altitude; after a rejected one the checks above would
        // merely pass again on the previous rows.
        bad += altitudeFeet != a;
        // One assertion per altitude keeps the long sweep cheap and stops it at the first altitude
        // that fails.
        ASSERT_EQ(bad, 0) << "altitude " << a;
    }
}

}  // namespace
