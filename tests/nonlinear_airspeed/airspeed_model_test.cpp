#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "nonlinear_airspeed/NonLinearAirspeedTape.h"
#include "tests/support/case_names.h"
#include "tests/support/tick_rows.h"

namespace {

// The entries in list order, each of which must be a label (kind 0).
TickRows LabelsOf(const NonLinearAirspeedTape& tape) {
    for (const TickEntry& e : tape.ticks)
        EXPECT_EQ(e.kind, 0);
    return RowsOfKind(tape.ticks, 0);
}

// A band's rectangles as (top, bottom) pairs, rectCount of them.
using Spans = std::vector<std::pair<int, int>>;
Spans SpansOf(const SpeedBand& band) {
    Spans out;
    for (int i = 0; i < band.rectCount; ++i)
        out.push_back({band.rects[i].top, band.rects[i].bottom});
    return out;
}

// The surface rows a band paints: each rectangle fills |bottom - top| rows from its top.
std::set<int> PaintedRows(const SpeedBand& band) {
    std::set<int> rows;
    for (int i = 0; i < band.rectCount; ++i) {
        const Rect& r = band.rects[i];
        for (int k = 0; k < std::abs(r.bottom - r.top); ++k)
            rows.insert(r.top + k);
    }
    return rows;
}

// A tape configured as at start-up, but not one of the program's static objects.
class ConfiguredTape {
public:
    explicit ConfiguredTape(bool withSteps = true) {
        AirspeedTapeConfig record;
        FillBuiltInAirspeedConfig(record, kNonLinearLinearZoneHeight);
        tape.config = record;
        tape.centreY = (record.tapeRect.top + record.tapeRect.bottom) / 2;
        if (withSteps) {
            for (int step : {100, 50, 10})
                tape.tickSteps.Append(step);
        }
    }
    NonLinearAirspeedTape tape;
};

struct Expected {
    float airspeed;
    float acceleration;
    TickRows labels;
    Spans bands[3];
    int markers[2];
    float trendSpeed;
    int trendY;
};

void PrintTo(const Expected& x, std::ostream* os) { *os << x.airspeed << " kt at " << x.acceleration << " kt/s"; }

// "airspeed_390_accel_5"
std::string CaseName(const testing::TestParamInfo<Expected>& info) {
    return "airspeed_" + CaseNumber(info.param.airspeed) + "_accel_" + CaseNumber(info.param.acceleration);
}

class AirspeedWorkedExamples : public testing::TestWithParam<Expected> {};

TEST_P(AirspeedWorkedExamples, LabelsBandsMarkersAndTrend) {
    const Expected& x = GetParam();
    ConfiguredTape t;
    t.tape.Update(x.airspeed, x.acceleration);
    const NonLinearAirspeedTape& tape = t.tape;

    EXPECT_EQ(LabelsOf(tape), x.labels);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(SpansOf(tape.config.bands[b]), x.bands[b]) << "band " << b;
        const int left = b == 2 ? 65 : 45;
        for (int i = 0; i < tape.config.bands[b].rectCount; ++i) {
            EXPECT_EQ(tape.config.bands[b].rects[i].left, left) << "band " << b;
            EXPECT_EQ(tape.config.bands[b].rects[i].right, 94) << "band " << b;
        }
    }
    EXPECT_EQ(tape.config.markers[0].y, x.markers[0]);
    EXPECT_EQ(tape.config.markers[1].y, x.markers[1]);
    EXPECT_FLOAT_EQ(tape.trendSpeed, x.trendSpeed);
    EXPECT_EQ(tape.trendY, x.trendY);
    EXPECT_EQ(tape.upperEdgeY, 112);
    EXPECT_EQ(tape.lowerEdgeY, 270);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, AirspeedWorkedExamples,
    testing::Values(
        // Level flight at 250 kt: 500 and 700 are crowded out by 400 and 600.
        Expected{250, 0,
                 Labels({{0, 360}, {100, 339}, {200, 309}, {300, 86}, {400, 66}, {600, 40}, {800, 22}, {240, 283}}),
                 {{{22, 52}}, {{203, 334}, {52, 179}}, {{203, 339}, {86, 179}}},
                 {283, 334},
                 250,
                 191},
        // The Reset preset: 100 is crowded out by 0; the trend reaches 430 kt.
        Expected{390, 5,
                 Labels({{0, 360}, {200, 332}, {300, 312}, {400, 102}, {500, 66}, {600, 48}, {800, 22}, {360, 293}}),
                 {{{22, 66}}, {{203, 345}, {66, 179}}, {{312, 347}}},
                 {325, 345},
                 430,
                 86},
        // The Stress preset: the scale minimum lies inside the linear zone.
        Expected{0, 20, Labels({{100, 81}, {300, 57}, {600, 34}, {10, 105}}), {{{22, 41}}, {{41, 78}}, {{57, 81}}},
                 {63, 78}, 160, 72},
        // At the flight maximum the trend is clamped to the scale top; the red band's
        // upper piece starts at the tape top, not at the row of 800 kt.
        Expected{780, 20, Labels({{0, 360}, {300, 340}, {600, 313}, {800, 22}, {750, 286}, {790, 60}}),
                 {{{203, 324}, {14, 179}}, {{324, 353}}, {{340, 354}}}, {345, 353}, 800, 22},
        // Marker 240 inside the linear zone is hidden.
        Expected{240, 0,
                 Labels({{0, 360}, {100, 338}, {200, 305}, {300, 84}, {400, 64}, {600, 40}, {800, 22}, {250, 103},
                    {230, 283}}),
                 {{{22, 51}}, {{203, 333}, {51, 179}}, {{203, 338}, {84, 179}}},
                 {-1, 333},
                 240,
                 191},
        // 240 lies exactly on the lower zone edge: neither a label nor a visible marker.
        Expected{245, 0,
                 Labels({{0, 360}, {100, 339}, {200, 307}, {300, 85}, {400, 65}, {600, 40}, {800, 22}, {230, 288}}),
                 {{{22, 51}}, {{203, 334}, {51, 179}}, {{203, 339}, {85, 179}}},
                 {-1, 334},
                 245,
                 191}),
    CaseName);

TEST(AirspeedWorkedExample, DistancesOfTheLevelFlightLabels) {
    ConfiguredTape t;
    t.tape.Update(250, 0);
    EXPECT_NEAR(t.tape.upperFactor, 90 / std::sqrt(545.0), 1e-12);
    EXPECT_NEAR(t.tape.lowerFactor, 90 / std::sqrt(245.0), 1e-12);
    const std::vector<float> distances = {90.00f, 69.24f, 38.57f, -25.86f, -46.42f, -71.61f, -90.00f, 12.86f};
    std::vector<float> got;
    for (const TickEntry& e : t.tape.ticks)
        got.push_back(e.zoneDistance);
    ASSERT_EQ(got.size(), distances.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], distances[i], 0.006) << "label " << i;
    EXPECT_EQ(t.tape.upperEdgeSpeed, 255.0f);
    EXPECT_EQ(t.tape.lowerEdgeSpeed, 245.0f);
}

// The coarse labels claim their places upwards from 0 kt: at 199 kt 700 (row 30) comes first
// and 800, 8 pixels above it, is left out; the top of the scale stays on row 22, unlabelled.
TEST(AirspeedLabels, AtTheGuidesSpeedSevenHundredCrowdsOutTheTop) {
    ConfiguredTape t;
    t.tape.Update(199, 0);
    std::set<int> labelled;
    for (const TickEntry& e : t.tape.ticks) labelled.insert(e.value);
    EXPECT_TRUE(labelled.count(700));
    EXPECT_FALSE(labelled.count(800));
    EXPECT_EQ(t.tape.CompressedY(800), 22);
    EXPECT_EQ(t.tape.CompressedY(700), 30);
    // Where the top is clear of a lower hundred it is labelled, as at 250 kt (the worked example).
    t.tape.Update(250, 0);
    labelled.clear();
    for (const TickEntry& e : t.tape.ticks) labelled.insert(e.value);
    EXPECT_TRUE(labelled.count(800));
}

TEST(AirspeedReadout, RoundsHalvesAwayFromZero) {
    struct Case {
        float airspeed;
        int rounded;
    };
    for (const Case c : {Case{0, 0}, {9.4f, 9}, {9.5f, 10}, {259.7f, 260}, {780, 780}, {-0.5f, -1}}) {
        ConfiguredTape t;
        t.tape.Update(c.airspeed, 0);
        EXPECT_EQ(t.tape.roundedAirspeed, c.rounded) << c.airspeed;
        EXPECT_EQ(t.tape.airspeed, c.airspeed);
    }
}

TEST(AirspeedLinearZone, RowsCountWholeKnotsFromTheAirspeed) {
    ConfiguredTape t;
    t.tape.Update(250, 0);
    const int above[] = {179, 165, 151, 136, 122, 108};
    const int below[] = {203, 217, 231, 246, 260, 274};
    for (int n = 0; n <= 5; ++n) {
        EXPECT_EQ(t.tape.LinearY(250.0 + n + (n < 5 ? 0.9 : 0.0)), above[n]) << n;
        EXPECT_EQ(t.tape.LinearY(250.0 - n - (n < 5 ? 0.9 : 0.0)), below[n]) << n;
    }
    EXPECT_EQ(t.tape.LinearY(250.0), 191);
}

TEST(AirspeedCompressedZones, EdgesAndInsideTheLinearZone) {
    ConfiguredTape t;
    t.tape.Update(250, 0);
    EXPECT_EQ(t.tape.CompressedY(800), 22);
    EXPECT_EQ(t.tape.CompressedY(0), 360);
    for (double inside : {245.0, 250.0, 255.0})
        EXPECT_EQ(t.tape.CompressedY(inside), -1) << inside;
    // No distance means no offset, even with a factor that has no finite value.
    EXPECT_EQ(t.tape.CompressedOffset(5, 5, std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_DOUBLE_EQ(t.tape.CompressedOffset(1, 10, 2.0), 6.0);
}

TEST(AirspeedTrend, ThresholdAndZoneEdges) {
    struct Case {
        float airspeed;
        float acceleration;
        float trendSpeed;
        int trendY;
    };
    const Case cases[] = {
        {250, 0.0001f, 250, 191},  // 0.0008 kt counts as no trend
        {250, -0.0001f, 250, 191},
        {250, 0.5f, 254, 122},     // inside the linear zone: four whole knots up
        {250, -0.5f, 246, 260},    // four whole knots down
        {250, 0.625f, 255, 112},   // exactly on the upper edge: that edge's row
        {250, -0.625f, 245, 270},  // exactly on the lower edge
        {5, -20, 0, 270},          // clamped to the minimum, which is the lower edge
        {3, -20, 0, 246},          // the minimum inside the linear zone, three knots down
        {0, -20, 0, 191},          // clamped onto the airspeed itself
        {250, -100, 0, 360},
        {780, 20, 800, 22},
    };
    for (const Case& c : cases) {
        ConfiguredTape t;
        t.tape.Update(c.airspeed, c.acceleration);
        EXPECT_FLOAT_EQ(t.tape.trendSpeed, c.trendSpeed) << c.airspeed << " " << c.acceleration;
        EXPECT_EQ(t.tape.trendY, c.trendY) << c.airspeed << " " << c.acceleration;
    }
}

// At these speeds a configured band ends exactly at the airspeed; each band must show
// what it shows a hair either side of that speed, whatever the previous Update left.
TEST(AirspeedBands, AnEndAtTheAirspeedMatchesTheNeighbouringSpeeds) {
    for (float speed : {100.0f, 120.0f, 300.0f, 500.0f, 780.0f, 800.0f}) {
        ConfiguredTape at;
        at.tape.Update(400, 0);
        at.tape.Update(speed, 0);
        ConfiguredTape below, above;
        below.tape.Update(speed - 0.001f, 0);
        above.tape.Update(speed + 0.001f, 0);
        for (int b = 0; b < 3; ++b) {
            const std::set<int> rows = PaintedRows(at.tape.config.bands[b]);
            const bool matches = rows == PaintedRows(below.tape.config.bands[b]) ||
                                 rows == PaintedRows(above.tape.config.bands[b]);
            EXPECT_TRUE(matches) << "band " << b << " at " << speed;
            EXPECT_EQ(rows.count(191), 0u) << "band " << b << " paints the readout at " << speed;
        }
    }
}

TEST(AirspeedBands, EndsAtTheAirspeedTouchTheBoxOnTheirOwnSide) {
    ConfiguredTape t;
    t.tape.Update(500, 0);
    EXPECT_EQ(SpansOf(t.tape.config.bands[0]), (Spans{{22, 179}}));   // from 500 up
    EXPECT_EQ(SpansOf(t.tape.config.bands[1]), (Spans{{203, 348}}));  // up to 500
    t.tape.Update(100, 0);
    EXPECT_EQ(SpansOf(t.tape.config.bands[2]), (Spans{{64, 179}}));
    EXPECT_EQ(t.tape.config.bands[2].rects[0].left, 65);
}

// Bands narrower than the linear zone do not occur in the built-in records, but must
// still show at their linear position and keep the box and its gaps free.
TEST(AirspeedBands, BandsInsideTheLinearZone) {
    struct Case {
        int low, high;
        Spans spans;
    };
    const Case cases[] = {
        {246, 249, {{217, 260}}},             // below the airspeed
        {251, 254, {{122, 165}}},             // above it
        {248, 252, {{203, 231}, {151, 179}}}, // around it
        {250, 253, {{136, 179}}},             // starting at it
        {247, 250, {{203, 246}}},             // ending at it
        {250, 250, {}},                       // nothing but the airspeed itself
        {245, 255, {{203, 274}, {108, 179}}}, // exactly the zone
    };
    for (const Case& c : cases) {
        ConfiguredTape t;
        t.tape.Update(250, 0);
        SpeedBand band(c.low, c.high);
        t.tape.ComputeBand(band);
        EXPECT_EQ(SpansOf(band), c.spans) << c.low << "-" << c.high;
    }
}

TEST(AirspeedBands, NoBandBeforeTheFirstUpdate) {
    ConfiguredTape t;
    for (const SpeedBand& band : t.tape.config.bands)
        EXPECT_EQ(band.rectCount, 0);
    EXPECT_TRUE(t.tape.ticks.Empty());
    EXPECT_EQ(t.tape.upperFactor, 1.0);
    EXPECT_EQ(t.tape.lowerFactor, 1.0);
}

TEST(AirspeedLabels, NoStepsNoLabelsButEverythingElse) {
    ConfiguredTape without(false);
    ConfiguredTape with;
    without.tape.Update(250, 0);
    with.tape.Update(250, 0);
    EXPECT_EQ(without.tape.ticks.size, 0);
    EXPECT_TRUE(without.tape.ticks.begin() == without.tape.ticks.end());
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(SpansOf(without.tape.config.bands[b]), SpansOf(with.tape.config.bands[b]));
    EXPECT_EQ(without.tape.config.markers[0].y, 283);
    EXPECT_EQ(without.tape.trendY, 191);
}

TEST(AirspeedLabels, ANonPositiveStepIsPassedOver) {
    ConfiguredTape t(false);
    t.tape.tickSteps.Append(0);
    t.tape.tickSteps.Append(-10);
    t.tape.tickSteps.Append(100);
    t.tape.Update(250, 0);
    EXPECT_EQ(LabelsOf(t.tape), Labels({{0, 360}, {100, 339}, {200, 309}, {300, 86}, {400, 66}, {600, 40}, {800, 22}}));
}

TEST(AirspeedUpdate, IsRepeatable) {
    ConfiguredTape a, b;
    a.tape.Update(390, 5);
    b.tape.Update(390, 5);
    b.tape.Update(390, 5);
    EXPECT_EQ(LabelsOf(a.tape), LabelsOf(b.tape));
    EXPECT_EQ(b.tape.ticks.size, int32_t(LabelsOf(a.tape).size()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SpansOf(a.tape.config.bands[i]), SpansOf(b.tape.config.bands[i]));
    EXPECT_EQ(a.tape.trendY, b.tape.trendY);
}

TEST(AirspeedUpdate, NonFiniteInputs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        ConfiguredTape t;
        t.tape.Update(250, 0);
        t.tape.Update(bad, 5);
        EXPECT_EQ(t.tape.airspeed, 250.0f) << bad;
        EXPECT_EQ(LabelsOf(t.tape).size(), 8u) << bad;
        EXPECT_EQ(t.tape.trendY, 191) << bad;
    }
    struct Case {
        float acceleration;
        int trendY;
    };
    for (const Case c : {Case{nan, 191}, {inf, 22}, {-inf, 360}}) {
        ConfiguredTape t;
        t.tape.Update(250, c.acceleration);
        EXPECT_EQ(t.tape.trendY, c.trendY) << c.acceleration;
    }
}

// Every row of a visible item stays on the surface (or at -1, just above it) across the
// flight range; run under the sanitizers this also proves no conversion is undefined.
TEST(AirspeedSweep, EveryRowStaysOnTheSurface) {
    ConfiguredTape t;
    auto onSurface = [](int y) { return y >= -1 && y <= 380; };
    for (float acceleration : {-20.0f, -5.0f, 0.0f, 5.0f, 20.0f}) {
        for (int i = 0; i <= 7800; ++i) {
            const float airspeed = float(i) / 10.0f;
            t.tape.Update(airspeed, acceleration);
            int bad = 0;
            for (const TickEntry& e : t.tape.ticks)
                bad += !onSurface(e.y);
            for (const SpeedBand& band : t.tape.config.bands) {
                bad += band.rectCount < 0 || band.rectCount > 2;
                for (int r = 0; r < band.rectCount; ++r)
                    bad += !onSurface(band.rects[r].top) + !onSurface(band.rects[r].bottom) +
                           (band.rects[r].top > band.rects[r].bottom);
            }
            for (const SpeedMarker& m : t.tape.config.markers)
                bad += !onSurface(m.y);
            bad += t.tape.trendY < 0 || t.tape.trendY > 380;
            ASSERT_EQ(bad, 0) << "airspeed " << airspeed << " acceleration " << acceleration;
        }
    }
}

TEST(StepSizes, GrowByOneAndFree) {
    StepSizeList steps;
    EXPECT_EQ(steps.count, 0);
    EXPECT_EQ(steps.begin(), steps.end());
    for (int v : {100, 50, 10})
        steps.Append(v);
    EXPECT_EQ(steps.count, 3);
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.end()), (std::vector<int>{100, 50, 10}));
    steps.Clear();
    EXPECT_EQ(steps.count, 0);
    EXPECT_EQ(steps.items, nullptr);
}

}  // namespace
