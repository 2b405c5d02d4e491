// The simulation clock and the two presets, in the running program.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/user/window_system.h"
#include "support/app_fixture.h"

using namespace appfixture;
using testing::ElementsAre;

namespace {

// These tests drive the simulation clock and the Reset and Stress presets through the fixture's
// running program, then read back the flight values, button texts, readouts and thumbs. Time
// passes either through headless::Run, where the program's own timer must fire, or through direct
// OnClockTick calls, which give an exact number of ticks. Each tick covers 20 ms and adds the
// acceleration to the airspeed and the vertical speed to the altitude. Thumb positions run
// backwards over a range of 200: the maximum of a value sits at 0 and its minimum at 200.
struct Positions {
    int acceleration, airspeed, verticalSpeed, altitude;
    friend bool operator==(const Positions&, const Positions&) = default;
    // Lets a failed comparison print the four positions, such as 75/100/103/109, in place of raw
    // bytes.
    friend std::ostream& operator<<(std::ostream& os, const Positions& p) {
        return os << p.acceleration << "/" << p.airspeed << "/" << p.verticalSpeed << "/" << p.altitude;
    }
};

// The order of the bars matches the order of the fields in Positions. It reads the global demoApp
// while the tests act through app, so both must name the same program.
Positions BarPositions() {
    return {GetScrollPos(demoApp.scrollBars[0], SB_CTL), GetScrollPos(demoApp.scrollBars[1], SB_CTL),
            GetScrollPos(demoApp.scrollBars[2], SB_CTL), GetScrollPos(demoApp.scrollBars[3], SB_CTL)};
}

using ClockTest = AppTest;

TEST_F(ClockTest, StartsWithTheResetValuesAndTheClockStopped) {
    // A timerId of -1 is how the clock records that it is stopped; the tests below use it to tell
    // the two states apart.
    EXPECT_EQ(app.flight.timerId, -1);
    EXPECT_EQ(app.flight.tickInterval, 20);
    EXPECT_EQ(WindowText(app.startButton), "Start");
    EXPECT_EQ(app.flight.airspeed, 390);
    EXPECT_EQ(app.flight.acceleration, 5);
    EXPECT_EQ(app.flight.altitude, 25000);
    EXPECT_EQ(app.flight.verticalSpeed, -1000);
    EXPECT_EQ(app.flight.maxAirspeed, 780);
    EXPECT_EQ(app.flight.maxAcceleration, 20);
    EXPECT_EQ(app.flight.maxAltitude, 55000);
    EXPECT_EQ(app.flight.maxVerticalSpeed, 30000);
    EXPECT_EQ(app.flight.scrollRange, 200);

    // A stopped clock does not move the values, however long the program waits.
    headless::Run(1000);
    EXPECT_EQ(app.flight.airspeed, 390);
    EXPECT_EQ(app.flight.altitude, 25000);
}

TEST_F(ClockTest, StartButtonTogglesTheClock) {
    ClickControl(app.startButton);
    EXPECT_EQ(WindowText(app.startButton), "Stop");
    EXPECT_NE(app.flight.timerId, -1);

    headless::Run(200);  // ten ticks of 0.1 kt and about 0.567 ft each
    // Ten separate float additions may each round, hence a tolerance instead of equality.
    EXPECT_NEAR(app.flight.airspeed, 391.0, 1e-3);
    EXPECT_NEAR(app.flight.altitude, 25000 - 10 * 1000 * 1.7 / 3000, 0.01);

    ClickControl(app.startButton);
    EXPECT_EQ(WindowText(app.startButton), "Start");
    EXPECT_EQ(app.flight.timerId, -1);
    // Another 200 ms would add about 1 kt if the timer were still alive. With no tick, no
    // arithmetic happens, so the values must match exactly.
    const float airspeed = app.flight.airspeed;
    const float altitude = app.flight.altitude;
    headless::Run(200);
    EXPECT_EQ(app.flight.airspeed, airspeed);
    EXPECT_EQ(app.flight.altitude, altitude);
}

TEST_F(ClockTest, OneTickFromTheResetValues) {
    app.OnClockTick();
    EXPECT_EQ(app.flight.airspeed, 390.1f);
    // A float near 25000 has steps of about 0.002 ft, so the tolerance allows for one such step.
    EXPECT_NEAR(app.flight.altitude, 25000 - 1000 * 20 * 1.7 / 60000, 0.002);
    // Rates and readouts are left alone by a tick.
    EXPECT_EQ(app.flight.acceleration, 5);
    EXPECT_EQ(app.flight.verticalSpeed, -1000);
    EXPECT_EQ(WindowText(app.readouts[1]), "390 kts");
}

// At 20 kt/s a tick moves the airspeed by 0.4 kt, and at 30000 fpm the altitude by 30000 * 20 *
// 1.7 / 60000 = 17 ft. The rows start on a limit, close enough to overshoot it, or, in the last
// one, exactly one tick away from 0.
TEST_F(ClockTest, TicksClampAtTheLimits) {
    const struct {
        float airspeed, acceleration, altitude, verticalSpeed;
        float expectedAirspeed, expectedAltitude;
    } cases[] = {
        {780, 20, 55000, 30000, 780, 55000},
        {779.9f, 20, 54990, 30000, 780, 55000},
        {0, -20, 0, -30000, 0, 0},
        {0.2f, -20, 5, -30000, 0, 0},
        {0.4f, -20, 17, -30000, 0, 0},
    };
    for (const auto& c : cases) {
        app.flight.airspeed = c.airspeed;
        app.flight.acceleration = c.acceleration;
        app.flight.altitude = c.altitude;
        app.flight.verticalSpeed = c.verticalSpeed;
        app.OnClockTick();
        EXPECT_EQ(app.flight.airspeed, c.expectedAirspeed) << "from " << c.airspeed;
        EXPECT_EQ(app.flight.altitude, c.expectedAltitude) << "from " << c.altitude;
        // A second tick with the same rates shows that a value held at its limit neither passes it
        // nor bounces back.
        app.OnClockTick();
        EXPECT_EQ(app.flight.airspeed, c.expectedAirspeed) << "stays, from " << c.airspeed;
        EXPECT_EQ(app.flight.altitude, c.expectedAltitude) << "stays, from " << c.altitude;
    }
}

TEST_F(ClockTest, ATickWithZeroRatesRedrawsEveryPanelAndKeepsTheThumbs) {
    // Position 100 is the middle of a bar whose values run from negative to positive, so both
    // rates become zero.
    SendScroll(app.scrollBars[0], SB_THUMBPOSITION, 100);
    SendScroll(app.scrollBars[2], SB_THUMBPOSITION, 100);
    SendScroll(app.scrollBars[1], SB_THUMBPOSITION, 37);
    SendScroll(app.scrollBars[3], SB_THUMBPOSITION, 151);
    headless::Pump();
    const float airspeed = app.flight.airspeed;
    const float altitude = app.flight.altitude;

    // The scribbling comes after the pump, so that repaints still pending from the scrolls are not
    // credited to the tick.
    ScribblePanels();
    app.OnClockTick();
    EXPECT_THAT(PanelsRedrawn(), ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(app.flight.airspeed, airspeed);
    EXPECT_EQ(app.flight.altitude, altitude);
    EXPECT_EQ(BarPositions(), (Positions{100, 37, 100, 151}));
}

TEST_F(ClockTest, TicksMoveTheAirspeedAndAltitudeThumbs) {
    ClickControl(app.stressButton);
    for (int i = 0; i < 100; ++i) app.OnClockTick();  // 40 kt faster, about 1700 ft lower
    // 40 of 780 kt gives 200 - 10.26 = 189.74, cut to 189; 33300 of 55000 ft gives 200 - 121.09 =
    // 78.91, cut to 78.
    EXPECT_EQ(BarPositions(), (Positions{0, 189, 200, 78}));
}

TEST_F(ClockTest, PresetsLoadTheirValuesAndStartAStoppedClock) {
    const struct {
        const char* name;
        HWND DemoApp::*button;
        float airspeed, acceleration, altitude, verticalSpeed;
        // Worked for Reset: acceleration 5 in -20 to 20 gives (20 - 5) / 40 * 200 = 75, airspeed
        // 390 of 780 gives 100, and vertical speed -1000 gives 31000 / 60000 * 200 = 103.3, cut to
        // 103.
        Positions positions;
        const char* accelerationText;
        const char* verticalSpeedText;
    } presets[] = {
        {"Reset", &DemoApp::resetButton, 390, 5, 25000, -1000, {75, 100, 103, 109}, "5. kts/sec", "-1000 fpm"},
        {"Stress", &DemoApp::stressButton, 0, 20, 35000, -30000, {0, 200, 200, 72}, "20. kts/sec", "-30000 fpm"},
    };
    for (const auto& p : presets) {
        for (bool running : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (running ? " while running" : " while stopped"));
            // Every pass ends with the clock running, so the state is set up here only when it
            // differs from the one wanted.
            if (running != (app.flight.timerId != -1)) ClickControl(app.startButton);
            const int timerBefore = app.flight.timerId;
            // Move every value away from the preset first.
            for (HWND bar : app.scrollBars) SendScroll(bar, SB_THUMBPOSITION, 150);
            headless::Pump();

            ClickControl(app.*(p.button));
            EXPECT_NE(app.flight.timerId, -1);
            if (running) {
                // The same timer must survive; a preset that stopped and restarted the clock could
                // change its id.
                EXPECT_EQ(app.flight.timerId, timerBefore) << "a running clock keeps running";
            }
            EXPECT_EQ(WindowText(app.startButton), "Stop");
            EXPECT_EQ(app.flight.airspeed, p.airspeed);
            EXPECT_EQ(app.flight.acceleration, p.acceleration);
            EXPECT_EQ(app.flight.altitude, p.altitude);
            EXPECT_EQ(app.flight.verticalSpeed, p.verticalSpeed);
            EXPECT_EQ(BarPositions(), p.positions);
            EXPECT_EQ(WindowText(app.readouts[0]), p.accelerationText);
            EXPECT_EQ(WindowText(app.readouts[2]), p.verticalSpeedText);
        }
    }
}

TEST_F(ClockTest, PresetButtonsRepaintTheWholeWindow) {
    for (HWND DemoApp::*button : {&DemoApp::resetButton, &DemoApp::stressButton}) {
        // Scribbled afresh for each button, so the first button's repaint cannot pass for the
        // second's.
        ScribblePanels();
        ClickControl(app.*button);
        EXPECT_THAT(PanelsRedrawn(), ElementsAre(0, 1, 2, 3));
    }
}

TEST_F(ClockTest, StressRunReachesTheLimitsAndStaysThere) {
    app.ApplyStressPreset();
    int airspeedTicks = 0;
    int altitudeTicks = 0;
    // 2200 ticks run well past both arrivals, which leaves over a hundred ticks to show that the
    // values stay put.
    for (int tick = 1; tick <= 2200; ++tick) {
        app.OnClockTick();
        // Zero means not reached yet, so only the first arrival is recorded; ticks count from 1 to
        // keep that unambiguous.
        if (!airspeedTicks && app.flight.airspeed == 780) airspeedTicks = tick;
        if (!altitudeTicks && app.flight.altitude == 0) altitudeTicks = tick;
    }
    // 780 / 0.4 = 1950 ticks for the airspeed and 35000 / 17 = 2058.8, so 2059, for the altitude.
    // The margin of 2 absorbs accumulated float rounding.
    EXPECT_NEAR(airspeedTicks, 1950, 2);
    EXPECT_NEAR(altitudeTicks, 2059, 2);
    EXPECT_EQ(app.flight.airspeed, 780);
    EXPECT_EQ(app.flight.altitude, 0);
    EXPECT_EQ(BarPositions().airspeed, 0);
    EXPECT_EQ(BarPositions().altitude, 200);
}

// Once a tick moves nothing, nothing can move until a value is set: the running clock keeps
// no timer (no wake-up) until a scroll bar or a preset sets one, and then ticks on.
TEST_F(ClockTest, AClockThatCanMoveNothingRestsUntilAValueIsSet) {
    // Counts the main window's entries in the simulated system's timer list, since the button text
    // alone cannot tell a resting clock from a ticking one.
    const auto clockTimers = [&] {
        return std::count_if(win::Sys().timers.begin(), win::Sys().timers.end(),
                             [&](const win::Timer& t) { return t.window == app.mainWindow; });
    };
    const struct {
        const char* what;
        void (*set)(DemoApp& app);
    } wakers[] = {
        {"the acceleration bar", [](DemoApp& a) { SendScroll(a.scrollBars[0], SB_THUMBPOSITION, 150); }},
        {"the altitude bar", [](DemoApp& a) { SendScroll(a.scrollBars[3], SB_THUMBPOSITION, 100); }},
        {"Reset", [](DemoApp& a) { ClickControl(a.resetButton); }},
    };
    for (const auto& w : wakers) {
        SCOPED_TRACE(w.what);
        ClickControl(app.stressButton);
        // The altitude lands last, near tick 2059, so the bound of 2100 is enough to come to rest
        // and still ends the loop if the timer never goes away.
        for (int tick = 0; tick < 2100 && clockTimers() > 0; ++tick) app.OnClockTick();
        EXPECT_EQ(clockTimers(), 0) << "resting at the limits";
        EXPECT_EQ(app.flight.airspeed, 780);
        EXPECT_EQ(app.flight.altitude, 0);
        EXPECT_EQ(WindowText(app.startButton), "Stop") << "still running for the user";

        w.set(app);
        EXPECT_EQ(clockTimers(), 1);
        const float airspeed = app.flight.airspeed, altitude = app.flight.altitude;
        app.OnClockTick();
        // One moving value is enough: the acceleration bar at 150 means -10 kt/s, which lowers the
        // airspeed while the altitude stays at 0, and the altitude bar lifts the altitude while
        // the airspeed stays at 780.
        EXPECT_TRUE(app.flight.airspeed != airspeed || app.flight.altitude != altitude) << "ticks on";
        EXPECT_EQ(clockTimers(), 1);
    }
    ClickControl(app.startButton);
    EXPECT_EQ(clockTimers(), 0);
    EXPECT_EQ(WindowText(app.startButton), "Start");
}

TEST_F(ClockTest, ARefusedTimerLeavesTheClockStopped) {
    const HWND main = app.mainWindow;
    app.mainWindow = HWND(0xDEADu);  // no such window: the system refuses its timer
    app.ToggleClock();
    // The real handle goes back before the checks, because the later press needs it to get a
    // timer.
    app.mainWindow = main;
    // SetTimer reports failure as 0, but the stopped state is -1; a stored 0 would pass for a
    // running clock.
    EXPECT_EQ(app.flight.timerId, -1);
    EXPECT_EQ(WindowText(app.startButton), "Start");

    // The next press starts the clock for real.
    ClickControl(app.startButton);
    EXPECT_NE(app.flight.timerId, -1);
    EXPECT_EQ(WindowText(app.startButton), "Stop");
}

}  // namespace
