// The program driven by the keyboard alone: Tab through the buttons and bars, Space and Enter
// on a button, and Alt+S, Alt+R and Alt+T for Start/Stop, Reset and Stress wherever the
// keyboard is.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/app_fixture.h"

using namespace appfixture;

namespace {

using KeyboardOnlyTest = AppTest;

// Presses keys through the headless platform and then reads the focus, the Start button's caption
// and the flight values. A timer identifier of -1 counts as a stopped clock. Alt+S toggles the
// clock, so the tests that loop over several cases stop it again before the next case begins. The
// presets are compared with their exact values straight after the key, before any time is run.
bool ClockRuns() { return demoApp.flight.timerId != -1; }

void Tab(bool shift = false) { headless::Key(demoApp.mainWindow, VK_TAB, shift ? headless::kShift : 0, '\t'); }

TEST_F(KeyboardOnlyTest, TabGoesLeftToRightThroughTheButtonsThenTheBars) {
    const struct {
        const char* name;
        HWND control;
    } order[] = {
        {"Start", app.startButton},
        {"Stress", app.stressButton},
        {"Reset", app.resetButton},
        {"airspeed bar", app.scrollBars[1]},
        {"acceleration bar", app.scrollBars[0]},
        {"vertical speed bar", app.scrollBars[2]},
        {"altitude bar", app.scrollBars[3]},
    };
    ASSERT_EQ(GetFocus(), Main()) << "after start-up the main window has the keyboard";
    for (const auto& stop : order) {
        Tab();
        EXPECT_EQ(GetFocus(), stop.control) << stop.name;
    }
    // The seventh Tab ended on the altitude bar, so this eighth one has to wrap round to Start.
    Tab();
    EXPECT_EQ(GetFocus(), app.startButton) << "round again";
    // The keyboard is on Start here, so the first Shift+Tab wraps backwards to the altitude bar,
    // the last entry. Walking the table in reverse then ends on Start again.
    for (auto it = std::rbegin(order); it != std::rend(order); ++it) {
        Tab(true);
        EXPECT_EQ(GetFocus(), it->control) << "Shift+Tab back to the " << it->name;
    }
    // Left to right as they are seen: the row of buttons, then the bars below it.
    for (size_t i : {1, 2, 4, 5, 6}) {
        // Index 3 is left out of the loop: the airspeed bar opens the second row, so it lies to
        // the left of Reset, the entry before it.
        EXPECT_GT(RectInMain(order[i].control).left, RectInMain(order[i - 1].control).left) << order[i].name;
    }
}

// A person who has no mouse starts the clock, stops it and loads the presets.
TEST_F(KeyboardOnlyTest, TheClockStartsAndStopsFromTheKeyboardAlone) {
    const struct {
        const char* what;
        std::function<void()> keys;
    } ways[] = {
        {"Tab to Start, Space", [] { Tab(); headless::Key(demoApp.mainWindow, VK_SPACE, 0, ' '); }},
        {"Tab to Start, Enter", [] { Tab(); headless::Key(demoApp.mainWindow, VK_RETURN, 0, '\r'); }},
        {"Alt+S", [] { headless::Key(demoApp.mainWindow, 'S', headless::kAlt, 's'); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        // Start is one Tab away only from the main window. Without this, the second way would
        // begin on Start, where the first left the keyboard, and Tab would move on to Stress.
        SetFocus(Main());
        ASSERT_FALSE(ClockRuns());
        way.keys();
        EXPECT_TRUE(ClockRuns());
        EXPECT_EQ(WindowText(app.startButton), "Stop");
        const float before = app.flight.airspeed;
        headless::Run(100);
        // Airspeed rises because the acceleration after start-up is positive; with zero
        // acceleration this check could not tell a running clock from a stopped one.
        EXPECT_GT(app.flight.airspeed, before) << "the clock ticks";
        // The same key that starts the clock stops it, and the next round's first assertion
        // depends on that.
        headless::Key(Main(), 'S', headless::kAlt, 's');
        EXPECT_FALSE(ClockRuns());
        EXPECT_EQ(WindowText(app.startButton), "Start");
    }
}

// The order is that of the initialisers below and differs from the scroll bars' order, which puts
// acceleration first.
struct Situation {
    float airspeed, acceleration, altitude, verticalSpeed;
};

// Exact float comparison works because a preset assigns these values. Call it before the clock
// ticks, since a tick moves them.
void ExpectSituation(const Situation& s) {
    EXPECT_EQ(demoApp.flight.airspeed, s.airspeed);
    EXPECT_EQ(demoApp.flight.acceleration, s.acceleration);
    EXPECT_EQ(demoApp.flight.altitude, s.altitude);
    EXPECT_EQ(demoApp.flight.verticalSpeed, s.verticalSpeed);
}

TEST_F(KeyboardOnlyTest, TheButtonsKeysWorkWhicheverControlHasTheKeyboard) {
    // The two presets differ in all four values, so a value that one of them failed to set would
    // show up as the other's leftover.
    const Situation kStress{0, 20, 35000, -30000}, kReset{390, 5, 25000, -1000};
    const struct {
        const char* what;
        HWND focus;
    } focused[] = {
        {"main window", app.mainWindow},   {"Start button", app.startButton},
        {"Reset button", app.resetButton}, {"airspeed bar", app.scrollBars[1]},
        {"altitude bar", app.scrollBars[3]},
    };
    for (const auto& f : focused) {
        SCOPED_TRACE(f.what);
        SetFocus(f.focus);
        headless::Key(Main(), 'T', headless::kAlt, 't');
        ExpectSituation(kStress);
        EXPECT_TRUE(ClockRuns()) << "Stress starts the clock";
        // Stopping here gives the check after Alt+R its meaning: the clock that runs then was
        // started by Reset, not left over from Stress.
        headless::Key(Main(), 'S', headless::kAlt, 's');
        EXPECT_FALSE(ClockRuns());
        headless::Key(Main(), 'R', headless::kAlt, 'r');
        ExpectSituation(kReset);
        EXPECT_TRUE(ClockRuns()) << "Reset starts the clock";
        headless::Key(Main(), 'S', headless::kAlt, 's');
        EXPECT_FALSE(ClockRuns());
        EXPECT_EQ(GetFocus(), f.focus) << "the keyboard stays where it was";
    }
}

TEST_F(KeyboardOnlyTest, TheLettersAloneOrWithOtherModifiersDoNothing) {
    const struct {
        const char* what;
        WORD key;
        int modifiers;
        char character;
    } keys[] = {
        {"S", 'S', 0, 's'},
        {"T", 'T', 0, 't'},
        {"Shift+R", 'R', headless::kShift, 'R'},
        {"Ctrl+S", 'S', headless::kCtrl, 0},
        {"Alt+Shift+T", 'T', headless::kAlt | headless::kShift, 'T'},
        {"Alt+Ctrl+R", 'R', headless::kAlt | headless::kCtrl, 0},
        {"Alt+A", 'A', headless::kAlt, 'a'},
    };
    // Stress leaves airspeed at 0, so a stray Reset shows as 390. A stray Stress would leave it at
    // 0 but start the clock, which the other check catches.
    headless::Key(Main(), 'T', headless::kAlt, 't');  // Stress, clock running
    headless::Key(Main(), 'S', headless::kAlt, 's');  // stopped
    const float airspeed = app.flight.airspeed;
    for (const auto& k : keys) {
        for (HWND focus : {app.mainWindow, app.startButton, app.scrollBars[0]}) {
            SetFocus(focus);
            headless::Key(Main(), k.key, k.modifiers, k.character);
            EXPECT_FALSE(ClockRuns()) << k.what;
            EXPECT_EQ(app.flight.airspeed, airspeed) << k.what << ": no preset";
        }
    }
}

}  // namespace
