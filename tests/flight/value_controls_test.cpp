// Scroll actions on the four value bars and the readouts they update.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/app_fixture.h"

using namespace appfixture;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// The order is that of app.scrollBars and app.readouts, which the tests index with these names.
enum Bar { kAcceleration, kAirspeed, kVerticalSpeed, kAltitude };

float Value(const FlightState& f, Bar bar) {
    switch (bar) {
        case kAcceleration: return f.acceleration;
        case kAirspeed: return f.airspeed;
        case kVerticalSpeed: return f.verticalSpeed;
        case kAltitude: return f.altitude;
    }
    // Not reached for the four enumerators; it gives the function a result on the remaining path.
    return 0;
}

// One scroll action: the thumb is put at start, then code is sent. The member thumb matters for
// SB_THUMBPOSITION alone and is 0 in the other rows; position, value and readout are what must
// follow.
struct ScrollCase {
    const char* what;
    Bar bar;
    int start;
    int code;
    int thumb;
    int position;
    float value;
    const char* readout;
};

using ValueControlsTest = AppTest;

TEST_F(ValueControlsTest, EachCodeOnEachBar) {
    // A line moves the thumb by 1 and a page by 10, held within 0 to 200, and the value then comes
    // from the new position: page up from 103 gives 93, and 30000 * 7 / 100 = 2100 fpm. The
    // airspeed readout drops the fraction, so 393.9 shows as 393, while acceleration keeps its
    // decimals.
    const ScrollCase cases[] = {
        {"airspeed line up", kAirspeed, 100, SB_LINEUP, 0, 99, 393.9f, "393 kts"},
        {"airspeed line down", kAirspeed, 100, SB_LINEDOWN, 0, 101, 386.1f, "386 kts"},
        {"airspeed line up at the top", kAirspeed, 0, SB_LINEUP, 0, 0, 780, "780 kts"},
        {"airspeed line down at the bottom", kAirspeed, 200, SB_LINEDOWN, 0, 200, 0, "0 kts"},
        {"airspeed page up near the top", kAirspeed, 5, SB_PAGEUP, 0, 0, 780, "780 kts"},
        {"airspeed page down near the bottom", kAirspeed, 195, SB_PAGEDOWN, 0, 200, 0, "0 kts"},
        {"airspeed thumb", kAirspeed, 100, SB_THUMBPOSITION, 50, 50, 585, "585 kts"},
        {"acceleration page down", kAcceleration, 75, SB_PAGEDOWN, 0, 85, 3, "3. kts/sec"},
        {"acceleration page up", kAcceleration, 75, SB_PAGEUP, 0, 65, 7, "7. kts/sec"},
        {"acceleration line down", kAcceleration, 75, SB_LINEDOWN, 0, 76, 4.8f, "4.8 kts/sec"},
        {"acceleration line up", kAcceleration, 1, SB_LINEUP, 0, 0, 20, "20. kts/sec"},
        {"acceleration thumb to zero", kAcceleration, 75, SB_THUMBPOSITION, 100, 100, 0, "0. kts/sec"},
        {"acceleration thumb just below zero", kAcceleration, 75, SB_THUMBPOSITION, 101, 101, -0.2f,
         "-0.2 kts/sec"},
        {"acceleration thumb to the bottom", kAcceleration, 75, SB_THUMBPOSITION, 200, 200, -20,
         "-20. kts/sec"},
        {"vertical speed line up", kVerticalSpeed, 103, SB_LINEUP, 0, 102, -600, "-600 fpm"},
        {"vertical speed line down", kVerticalSpeed, 103, SB_LINEDOWN, 0, 104, -1200, "-1200 fpm"},
        {"vertical speed page up", kVerticalSpeed, 103, SB_PAGEUP, 0, 93, 2100, "2100 fpm"},
        {"vertical speed page down", kVerticalSpeed, 103, SB_PAGEDOWN, 0, 113, -3900, "-3900 fpm"},
        {"vertical speed thumb to the bottom", kVerticalSpeed, 103, SB_THUMBPOSITION, 200, 200, -30000,
         "-30000 fpm"},
        {"vertical speed thumb to the top", kVerticalSpeed, 103, SB_THUMBPOSITION, 0, 0, 30000, "30000 fpm"},
        {"altitude line down", kAltitude, 109, SB_LINEDOWN, 0, 110, 24750, "24750 ft"},
        {"altitude line up", kAltitude, 109, SB_LINEUP, 0, 108, 25300, "25300 ft"},
        {"altitude page up", kAltitude, 109, SB_PAGEUP, 0, 99, 27775, "27775 ft"},
        {"altitude page down at the bottom", kAltitude, 200, SB_PAGEDOWN, 0, 200, 0, "0 ft"},
        {"altitude thumb to the top", kAltitude, 109, SB_THUMBPOSITION, 0, 0, 55000, "55000 ft"},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.what);
        HWND bar = app.scrollBars[c.bar];
        // Moves only the thumb; the flight value is still that of the row before. The expected
        // value can therefore come only from the position of the bar.
        SetScrollPos(bar, SB_CTL, c.start, FALSE);
        // Finishes pending painting first, so that the panels found redrawn below were redrawn
        // because of this scroll.
        headless::Pump();
        ScribblePanels();

        SendScroll(bar, c.code, c.thumb);
        headless::Pump();

        EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.position);
        EXPECT_EQ(Value(app.flight, c.bar), c.value);
        EXPECT_EQ(WindowText(app.readouts[c.bar]), c.readout);
        // The two speed-related bars redraw panels 0 and 1, the vertical speed and altitude bars
        // panels 2 and 3; the other pair must stay untouched.
        const bool airspeedPair = c.bar == kAcceleration || c.bar == kAirspeed;
        EXPECT_THAT(PanelsRedrawn(), airspeedPair ? ElementsAre(0, 1) : ElementsAre(2, 3));
    }
}

TEST_F(ValueControlsTest, OtherCodesAndOtherWindowsChangeNothing) {
    const FlightState before = app.flight;
    // The thumb positions of the Reset values, in the order of scrollBars.
    const int positions[4] = {75, 100, 103, 109};
    ScribblePanels();
    for (HWND bar : app.scrollBars) {
        // SB_THUMBTRACK is among the ignored codes, so values do not follow a thumb while it is
        // being dragged. The thumb position 7 differs from all starting positions and would show
        // if it were used.
        for (int code : {SB_THUMBTRACK, SB_TOP, SB_BOTTOM, SB_ENDSCROLL, 99}) SendScroll(bar, code, 7);
    }
    // A scroll message from a window that is not a value bar.
    SendScroll(app.startButton, SB_LINEUP);
    // Windows passes a null handle for scroll messages from a window's own standard scroll bar.
    SendScroll(HWND(), SB_LINEUP);
    headless::Pump();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GetScrollPos(app.scrollBars[i], SB_CTL), positions[i]);
    EXPECT_EQ(app.flight.acceleration, before.acceleration);
    EXPECT_EQ(app.flight.airspeed, before.airspeed);
    EXPECT_EQ(app.flight.verticalSpeed, before.verticalSpeed);
    EXPECT_EQ(app.flight.altitude, before.altitude);
    EXPECT_THAT(PanelsRedrawn(), ElementsAreArray(std::vector<int>{}));
}

TEST_F(ValueControlsTest, ClicksOnTheRealBarArrows) {
    // Each bar is right-aligned in its 20-pixel rectangle; its arrows are at the ends.
    const RECT r = RectInMain(app.scrollBars[kAirspeed]);
    // Counted from the right edge because the bar may be narrower than its rectangle.
    const int x = r.right - 8;
    headless::Click(Main(), x, r.top + 5);
    EXPECT_EQ(GetScrollPos(app.scrollBars[kAirspeed], SB_CTL), 99);
    EXPECT_EQ(app.flight.airspeed, 393.9f);
    // Two steps down from 99 pass the starting position and end at 101, which is 386.1 kt.
    headless::Click(Main(), x, r.bottom - 5);
    headless::Click(Main(), x, r.bottom - 5);
    EXPECT_EQ(GetScrollPos(app.scrollBars[kAirspeed], SB_CTL), 101);
    EXPECT_EQ(WindowText(app.readouts[kAirspeed]), "386 kts");
}

TEST_F(ValueControlsTest, ReadoutsFollowScrollsAndPresetsButNotTicks) {
    ClickControl(app.startButton);
    headless::Run(500);
    // 500 ms are 25 ticks, so the airspeed is already near 392.5 while its readout still shows the
    // old text.
    EXPECT_EQ(WindowText(app.readouts[kAirspeed]), "390 kts");
    EXPECT_EQ(WindowText(app.readouts[kAltitude]), "25000 ft");
    SendScroll(app.scrollBars[kAltitude], SB_LINEUP);
    EXPECT_EQ(WindowText(app.readouts[kAltitude]), "25300 ft");
    // Scrolling the altitude bar also refreshes the airspeed readout, which now catches up with
    // the ticks. The expected text is built from the current value, cut to a whole number.
    EXPECT_EQ(WindowText(app.readouts[kAirspeed]), std::to_string(int(app.flight.airspeed)) + " kts");
}

}  // namespace
