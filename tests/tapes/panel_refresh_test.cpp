// A clock tick draws a panel only when what it shows changed; the picture is the same as if
// every panel had been drawn again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_fixture.h"

namespace {

using appfixture::PanelsRedrawn;
using appfixture::ScribblePanels;
using appfixture::SendScroll;
using testing::ElementsAre;
using testing::IsEmpty;

class PanelRefreshTest : public AppTest {};

TEST_F(PanelRefreshTest, TicksDrawOnlyThePanelsWhoseValuesChanged) {
    SendScroll(app.scrollBars[0], SB_THUMBPOSITION, 100);  // no acceleration
    SendScroll(app.scrollBars[2], SB_THUMBPOSITION, 100);  // no vertical speed
    headless::Pump();
    app.OnClockTick();  // the first tick after a paint draws
    ScribblePanels();
    app.OnClockTick();
    EXPECT_THAT(PanelsRedrawn(), IsEmpty());

    app.flight.altitude += 0.5f;  // within the same whole foot
    ScribblePanels();
    app.OnClockTick();
    EXPECT_THAT(PanelsRedrawn(), IsEmpty());
    app.flight.altitude += 1.0f;
    app.OnClockTick();
    EXPECT_THAT(PanelsRedrawn(), ElementsAre(2, 3));

    app.flight.acceleration = 0.25f;  // the trend bar both airspeed tapes show
    ScribblePanels();
    app.OnClockTick();
    EXPECT_THAT(PanelsRedrawn(), ElementsAre(0, 1));

    // A source may change the trend or the vertical speed alone.
    const FlightState f = app.flight;
    ScribblePanels();
    app.ShowFlightValues(f.airspeed, -3, f.altitude, f.verticalSpeed);
    EXPECT_THAT(PanelsRedrawn(), ElementsAre(0, 1));
    ScribblePanels();
    app.ShowFlightValues(f.airspeed, -3, f.altitude, f.verticalSpeed + 1200);
    EXPECT_THAT(PanelsRedrawn(), ElementsAre(2, 3));

    app.flightLost = {true, true, true};  // a flag to show
    ScribblePanels();
    app.OnClockTick();
    EXPECT_THAT(PanelsRedrawn(), ElementsAre(0, 1, 2, 3));
}

TEST_F(PanelRefreshTest, AnExposeStillDrawsAnUnchangedPanel) {
    SendScroll(app.scrollBars[0], SB_THUMBPOSITION, 100);
    SendScroll(app.scrollBars[2], SB_THUMBPOSITION, 100);
    headless::Pump();
    app.OnClockTick();
    ScribblePanels();
    InvalidateRect(app.panelWindows[3], nullptr, FALSE);
    headless::Pump();
    EXPECT_THAT(PanelsRedrawn(), ElementsAre(3));
}

// A source's first values after its data was lost: the picture equals a full draw of them.
TEST_F(PanelRefreshTest, ValuesAfterLostDataDrawTheWholePicture) {
    appfixture::ClickControl(app.startButton);
    app.flightLost = {true, true, true};
    headless::Run(100);
    app.flightLost = {};
    app.ShowFlightValues(120, 0, 5000, -500);
    headless::Run(100);
    const Surface shown = appfixture::MainPicture();
    InvalidateRect(Main(), nullptr, FALSE);
    headless::Pump();
    EXPECT_TRUE(shown.pixels == appfixture::MainPicture().pixels);
}

// Runs of the clock as the picture tools make them: the picture after the skipped ticks equals
// the one a full redraw of the window gives.
TEST_F(PanelRefreshTest, SkippedTicksLeaveThePictureOfAFullDraw) {
    struct Case {
        HWND DemoApp::*preset;  // null: the start-up state with the clock started
        int scroll[4];          // -1 leaves a bar alone
        int ticks;
    };
    const Case cases[] = {
        {&DemoApp::resetButton, {-1, -1, -1, -1}, 51},   {&DemoApp::resetButton, {100, 37, 100, 5}, 251},
        {&DemoApp::stressButton, {-1, -1, -1, -1}, 7},   {&DemoApp::stressButton, {-1, -1, -1, -1}, 3000},
        {&DemoApp::stressButton, {150, 120, 60, 190}, 251}, {nullptr, {57, 3, 199, 100}, 50},
        {nullptr, {100, 200, 100, 200}, 20},
    };
    for (const Case& c : cases) {
        if (c.preset)
            appfixture::ClickControl(app.*c.preset);
        else if (app.flight.timerId == -1)
            appfixture::ClickControl(app.startButton);
        for (int i = 0; i < 4; ++i) {
            if (c.scroll[i] >= 0)
                SendScroll(app.scrollBars[i], SB_THUMBPOSITION, c.scroll[i]);
        }
        headless::Run(c.ticks * app.flight.tickInterval);
        const Surface ticked = appfixture::MainPicture();
        InvalidateRect(Main(), nullptr, FALSE);
        headless::Pump();
        const Surface& full = appfixture::MainPicture();
        ASSERT_EQ(ticked.pixels.size(), full.pixels.size());
        EXPECT_TRUE(ticked.pixels == full.pixels) << "ticks " << c.ticks;
    }
}

}  // namespace
