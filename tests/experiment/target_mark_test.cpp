// The target mark lies at its value: on the rows of the tapes' own ticks, in the linear and
// the compressed zones alike.
#include <gtest/gtest.h>

#include <cmath>

#include "app/ExperimentMode.h"
#include "support/app_fixture.h"
#include "tapes/PanelSurfaces.h"
#include "support/pixels.h"
#include "tapes/TapeObjects.h"

namespace {

struct Flight {
    const char* name;
    float airspeed, altitude;
};

class TargetMarkRows : public AppTest, public testing::WithParamInterface<Flight> {};

// The ticks of one kind (every kind for -1), but those under the readout.
void ExpectOnTicks(int panel, const TickList& ticks, int offsetY, int kind, double value) {
    int checked = 0;
    for (const TickEntry& e : ticks) {
        if ((e.kind != kind && kind >= 0) || std::abs(e.value - value) < 100) continue;
        EXPECT_NEAR(TargetMarkRow(panel, e.value), e.y + offsetY, 1) << "panel " << panel << " value " << e.value;
        ++checked;
    }
    EXPECT_GE(checked, 3) << "panel " << panel;
}

TEST_P(TargetMarkRows, LieOnTheTicksOfTheirValues) {
    const Flight& f = GetParam();
    app.ShowFlightValues(f.airspeed, 0, f.altitude, 0);
    headless::Pump();
    ExpectOnTicks(0, nonLinearAirspeedTape.ticks, 2, NonLinearAirspeedTape::kScaleLabel, f.airspeed);
    ExpectOnTicks(2, nonLinearAltitudeTape.ticks, 12, -1, f.altitude);
    ExpectOnTicks(3, conventionalAltitudeTape.ticks, 12, ConventionalAltitudeModel::kTickMark, f.altitude);
    // The lower airspeed tape keeps no tick list: its ticks are found in the picture, dark
    // rows across the tick column of its upper window.
    const Surface picture = appfixture::MainPicture();
    const Rect& panel = app.panelRects[1];
    const Rect& tape = conventionalAirspeedConfig.tapeRect;
    const int x = panel.left + kAirspeedCopyX + tape.left + 3 + 12;
    constexpr uint32_t kTick = SurfaceRgb(10, 10, 10);
    int checked = 0;
    for (int v = int(f.airspeed) / 10 * 10 + 10; v <= int(f.airspeed) + 30; v += 10) {
        if (v - f.airspeed < 12) continue;
        const int y = panel.top + TargetMarkRow(1, v);
        EXPECT_EQ(picture.Row(y)[x], kTick) << "airspeed " << f.airspeed << " tick " << v << " row " << y - panel.top;
        ++checked;
    }
    EXPECT_GE(checked, 1);
}

INSTANTIATE_TEST_SUITE_P(Flights, TargetMarkRows,
                         testing::Values(Flight{"low", 60, 900}, Flight{"start", 390, 25000},
                                         Flight{"high", 720, 41117}, Flight{"mid", 250, 9494},
                                         Flight{"tenths_a", 198.3f, 9494}, Flight{"tenths_b", 233.7f, 9494},
                                         Flight{"tenths_c", 101.45f, 9494}, Flight{"tenths_d", 457.9f, 9494}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

bool SamePixels(const Surface& a, const Surface& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.Row(y)[x] != b.Row(y)[x]) return false;
    return true;
}

// Covers, marks and mask belong to the session: once it ends the window draws as before.
TEST_F(AppTest, NothingOfTheSessionStaysOnTheWindowAfterIt) {
    auto settle = [&] {
        app.ShowFlightValues(390, 5, 25000, -1000);
        InvalidateRect(Main(), nullptr, FALSE);
        headless::Pump();
        return appfixture::MainPicture();
    };
    const Surface before = settle();
    ExperimentOptions options;
    options.output = "-";
    options.seedGiven = true;
    std::string error;
    ASSERT_TRUE(PrepareExperiment(options, 1000, &error)) << error;
    headless::SetPumpFilter([](MSG* msg) { return ExperimentTakesMessage(msg); });
    BeginExperiment();
    headless::Key(Main(), VK_RETURN, 0, '\r');
    headless::Run(1000);
    EXPECT_FALSE(SamePixels(appfixture::MainPicture(), before));
    StopExperiment();
    const Surface after = settle();
    PictureOnFailure keep(after, "after");
    EXPECT_TRUE(SamePixels(after, before));
}

}  // namespace
