// What the window shows of a quantity its source has lost: a flag, no scale, no readout, no
// thumb, whatever value was last held; each quantity on its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/Pictures.h"
#include "tapes/PanelSurfaces.h"
#include "tests/support/app_fixture.h"
#include "tests/support/pixels.h"

namespace {

using appfixture::PanelsRedrawn;
using appfixture::ScribblePanels;
using appfixture::WindowText;
using testing::ElementsAre;
using testing::ElementsAreArray;

class LostDataTest : public AppTest {
protected:
    void Lose(sources::QuantityFlags lost) {
        app.flightLost = lost;
        app.ShowLostValues();
        InvalidateRect(Main(), nullptr, FALSE);
        headless::Pump();
    }
};

// The redraw key a tick compares is what the panels draw from: a flag alone redraws its panels.
TEST_F(LostDataTest, EachQuantitysFlagAloneRedrawsItsPanels) {
    struct Case {
        const char* name;
        sources::QuantityFlags lost;
        std::vector<int> panels;
    };
    const Case cases[] = {
        {"airspeed", {true, false, false}, {0, 1}},
        {"altitude", {false, true, false}, {2, 3}},
        {"vertical_speed", {false, false, true}, {2, 3}},
    };
    appfixture::SendScroll(app.scrollBars[0], SB_THUMBPOSITION, 100);  // nothing moves on a tick
    appfixture::SendScroll(app.scrollBars[2], SB_THUMBPOSITION, 100);
    headless::Pump();
    app.OnClockTick();
    for (const Case& c : cases) {
        app.flightLost = {};
        app.OnClockTick();
        ScribblePanels();
        app.flightLost = c.lost;
        app.OnClockTick();
        EXPECT_THAT(PanelsRedrawn(), ElementsAreArray(c.panels)) << c.name;
    }
}

// Nothing of a lost quantity's value reaches the window: other held values give the same picture.
TEST_F(LostDataTest, NoValueOfALostQuantityShows) {
    Lose({true, true, true});
    const Surface shown = appfixture::MainPicture();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(WindowText(app.readouts[i]), "") << "readout " << i;
        EXPECT_FALSE(IsWindowEnabled(app.scrollBars[i])) << "bar " << i;
    }
    app.ShowFlightValues(120, -3, 5000, 2400);
    InvalidateRect(Main(), nullptr, FALSE);
    headless::Pump();
    EXPECT_TRUE(shown.pixels == appfixture::MainPicture().pixels) << "a held value shows through the flags";

    Lose({false, true, true});
    EXPECT_EQ(WindowText(app.readouts[0]), "-3. kts/sec");
    EXPECT_EQ(WindowText(app.readouts[2]), "");
    EXPECT_TRUE(IsWindowEnabled(app.scrollBars[1]));
    EXPECT_FALSE(IsWindowEnabled(app.scrollBars[3]));
}

// The ALT flag hides the whole rolling drum of the readout, rows 176 to 209 of the panel.
TEST_F(LostDataTest, TheAltitudeFlagCoversTheWholeDrum) {
    Lose({false, true, false});
    for (int panel : {2, 3}) {
        const Rect& p = app.panelRects[panel];
        const RECT tape{p.left + kAltitudeCopyX, p.top, p.left + kAltitudeCopyX + pictures::kTapeWidth, p.bottom};
        const std::set<int> rows = InkRows(appfixture::MainPicture(), tape, [](uint32_t pixel) {
            return Red(pixel) == 250 && Green(pixel) == 60 && Blue(pixel) == 60;
        });
        ASSERT_FALSE(rows.empty()) << "panel " << panel;
        EXPECT_LE(*rows.begin() - p.top, 175) << "panel " << panel;
        EXPECT_GE(*rows.rbegin() - p.top, 210) << "panel " << panel;
    }
}

// A source's small accelerations read in fixed notation, inside the readout's box.
TEST_F(LostDataTest, AccelerationReadoutsFitTheirBox) {
    struct Case {
        float acceleration;
        const char* text;
    };
    const Case cases[] = {
        {-0.03743f, "-0.0374 kts/sec"}, {0.00004f, "0. kts/sec"},      {-0.1234f, "-0.1234 kts/sec"},
        {-19.99f, "-19.99 kts/sec"},    {-0.00049f, "-0.0005 kts/sec"}, {0.2f, "0.2 kts/sec"},
    };
    const RECT box = appfixture::RectInMain(app.readouts[0]);
    const RECT inside{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
    for (const Case& c : cases) {
        app.ShowFlightValues(300, c.acceleration, 5000, 0);
        headless::Pump();
        EXPECT_EQ(WindowText(app.readouts[0]), c.text);
        const RECT ink = inkBounds(appfixture::MainPicture(), inside, [](uint32_t pixel) {
            return Red(pixel) < 100 && Green(pixel) < 100 && Blue(pixel) < 100;
        });
        EXPECT_GT(ink.left, inside.left) << c.text << " is cut at the left";
        EXPECT_LT(ink.right, inside.right) << c.text << " is cut at the right";
    }
}

}  // namespace
