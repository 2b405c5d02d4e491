// Long runs of the simulation clock with the presets alternating: nothing may grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/DemoApp.h"
#include "invariants.h"
#include "support/app_fixture.h"
#include "platform/host.h"

namespace {

using appfixture::ClockTicks;
using reliability::CountLive;
using reliability::Describe;
using reliability::LiveCounts;

constexpr int kTickMs = 20;
constexpr unsigned long long kWarmUpTicks = 1000;
constexpr unsigned long long kPresetPeriodTicks = 10000;
constexpr unsigned long long kFastTicks = 20000;
constexpr unsigned long long kHourTicks = 180000;  // one hour at 50 Hz
constexpr long long kResidentSlackBytes = 1 << 20;

// Under AddressSanitizer freed blocks stay in quarantine, so resident memory grows with
// every allocation; its leak checker stands in for the memory check there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryMeaningful = false;
#else
constexpr bool kResidentMemoryMeaningful = true;
#endif

// Ticks a resting clock spared (it keeps no timer while a tick would move nothing).
unsigned long long restedTicks = 0;
unsigned long long Ticks() { return ClockTicks() + restedTicks; }

// Runs the virtual clock until `target` ticks have passed in total, those a resting clock
// spared counted as passed.
void RunUntilTick(unsigned long long target) {
    while (Ticks() < target) {
        const unsigned long long missing = target - Ticks();
        const unsigned long long before = ClockTicks();
        headless::Run(int(missing * kTickMs));
        if (demoApp.flight.resting) restedTicks += missing - (ClockTicks() - before);
        ASSERT_TRUE(ClockTicks() > before || demoApp.flight.resting) << "the clock stopped ticking at tick " << before;
    }
}

enum class Preset { Stress, Reset };

// Presses the preset's button and checks the values it loads.
void Press(Preset preset) {
    if (preset == Preset::Stress) {
        appfixture::ClickControl(demoApp.stressButton);
        EXPECT_FLOAT_EQ(demoApp.flight.acceleration, 20.0f);
        EXPECT_FLOAT_EQ(demoApp.flight.verticalSpeed, -30000.0f);
        EXPECT_LT(demoApp.flight.airspeed, 1.0f);
    } else {
        appfixture::ClickControl(demoApp.resetButton);
        EXPECT_FLOAT_EQ(demoApp.flight.acceleration, 5.0f);
        EXPECT_FLOAT_EQ(demoApp.flight.verticalSpeed, -1000.0f);
        EXPECT_NEAR(demoApp.flight.airspeed, 390.0f, 0.5f);
    }
    EXPECT_NE(demoApp.flight.timerId, -1) << "a preset leaves the clock running";
}

// Where a full preset period leaves the flight: Stress reaches both limits; Reset runs the
// airspeed into its top limit and descends 1000 ft/min, times 1.7, for 200 s.
void ExpectEndOfPeriod(Preset preset, unsigned long long tick) {
    SCOPED_TRACE(testing::Message() << "end of the period at tick " << tick);
    const FlightState& f = demoApp.flight;
    EXPECT_FLOAT_EQ(f.airspeed, 780.0f);
    if (preset == Preset::Stress) {
        EXPECT_FLOAT_EQ(f.altitude, 0.0f);
    } else {
        const float expected = 25000.0f - float(kPresetPeriodTicks) * 1000.0f / 3000.0f * 1.7f;
        EXPECT_NEAR(f.altitude, expected, expected * 0.01f);
    }
}

void Soak(unsigned long long totalTicks) {
    std::string error;
    ASSERT_TRUE(appfixture::StartApp(&error)) << error;
    const LiveCounts atStart = CountLive();

    Preset preset = Preset::Stress;
    Press(preset);
    restedTicks = 0;
    const unsigned long long firstTick = Ticks();
    RunUntilTick(firstTick + kWarmUpTicks);
    const long long residentAfterWarmUp = reliability::ResidentBytes();
    const LiveCounts afterWarmUp = CountLive();
    EXPECT_EQ(afterWarmUp.windows, atStart.windows);

    for (unsigned long long done = kPresetPeriodTicks; done <= totalTicks; done += kPresetPeriodTicks) {
        // Check the limits every thousand ticks on the way, not only at the period's end.
        for (unsigned long long t = done - kPresetPeriodTicks + 1000; t <= done; t += 1000) {
            RunUntilTick(firstTick + std::max(t, kWarmUpTicks));
            if (testing::Test::HasFatalFailure()) return;
            ASSERT_TRUE(IsWindow(demoApp.mainWindow)) << "main window gone at tick " << t;
            ASSERT_EQ(reliability::FlightOutOfLimits(), "") << "at tick " << t;
        }
        ExpectEndOfPeriod(preset, done);
        if (done == totalTicks) break;
        preset = preset == Preset::Stress ? Preset::Reset : Preset::Stress;
        Press(preset);
    }

    const unsigned long long ran = Ticks() - firstTick;
    EXPECT_GE(ran, totalTicks);
    EXPECT_LE(ran, totalTicks + 1);

    const LiveCounts atEnd = CountLive();
    EXPECT_TRUE(atEnd == afterWarmUp) << "after warm-up: " << Describe(afterWarmUp)
                                      << "\nat the end:    " << Describe(atEnd);
    const long long residentAtEnd = reliability::ResidentBytes();
    std::printf("resident memory after %llu ticks: %lld KiB, at the end (%llu ticks): %lld KiB\n",
                kWarmUpTicks, residentAfterWarmUp / 1024, ran, residentAtEnd / 1024);
    if (kResidentMemoryMeaningful) {
        EXPECT_LE(residentAtEnd - residentAfterWarmUp, kResidentSlackBytes)
            << "resident memory grew from " << residentAfterWarmUp << " to " << residentAtEnd;
    }

    EXPECT_TRUE(appfixture::CloseMain());
    appfixture::StopApp();
}

TEST(Soak, Fast) { Soak(kFastTicks); }

// One hour of simulated clock; only when asked for (make soak sets ORVALE_SOAK=full).
TEST(Soak, FullHour) {
    const char* form = std::getenv("ORVALE_SOAK");
    if (!form || std::strcmp(form, "full") != 0) GTEST_SKIP() << "set ORVALE_SOAK=full to run the hour";
    Soak(kHourTicks);
}

}  // namespace
