// The main window, its layout and its twelve controls after start-up.
#include <gtest/gtest.h>

#include "app/WinMain.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"
#include "support/app_fixture.h"
#include "support/pixels.h"

using namespace appfixture;

namespace {

using StartupTest = AppTest;

// Checks what start-up leaves behind: the window, four panels, the controls and the scroll
// positions, then that some input has no effect and that a failed start is reported. The fixed
// rectangles follow from a client area of 744 by 805 and are in the main window's client
// coordinates, so a change to that size shifts the expectations tied to the right and bottom
// edges. The failure test does without the fixture, because it must call WinMain itself with
// altered resources.
TEST_F(StartupTest, MainWindowGeometryAndCaption) {
    RECT outer;
    GetWindowRect(Main(), &outer);
    EXPECT_EQ(DescribeRect(outer), DescribeRect(RECT{0, 0, 750, 830}));
    RECT client;
    GetClientRect(Main(), &client);
    EXPECT_EQ(client.right, 744);
    EXPECT_EQ(client.bottom, 805);
    EXPECT_EQ(app.clientWidth, 744);
    EXPECT_EQ(app.clientHeight, 805);
    EXPECT_EQ(WindowText(Main()), "Quorlan Zeltra Demo v1.14");
    EXPECT_TRUE(IsWindowVisible(Main()));
    ASSERT_EQ(headless::TopLevelWindows().size(), 1u);
}

TEST_F(StartupTest, LayoutFollowsTheClientSize) {
    const struct {
        int width, height;
    } sizes[] = {{744, 805}, {600, 900}, {440, 760}};
    for (const auto& s : sizes) {
        // Only the message is sent; the window keeps its real size. The layout must therefore come
        // from the message's width and height, packed into the low and high words.
        SendMessageA(Main(), WM_SIZE, 0, MAKELPARAM(s.width, s.height));
        const int W = s.width;
        const int H = s.height;
        // The panels keep their 220 by 380 size and stick to the corners. At 440 by 760 they just
        // fit: the lower ones start at 760 - 380 = 380, where the upper ones end, and the centre
        // column runs from 220 to 220, with no width left.
        EXPECT_EQ(app.panelRects[0], Rect(0, 0, 220, 380));
        EXPECT_EQ(app.panelRects[1], Rect(0, H - 380, 220, H));
        EXPECT_EQ(app.panelRects[2], Rect(W - 220, 0, W, 380));
        EXPECT_EQ(app.panelRects[3], Rect(W - 220, H - 380, W, H));
        EXPECT_EQ(app.centreRect, Rect(220, 0, W - 220, H));
    }
}

TEST_F(StartupTest, PanelsSitAtTheirRectangles) {
    // Written out instead of computed, as a check on the window positions themselves: 805 - 380 =
    // 425 and 744 - 220 = 524.
    const RECT expected[4] = {{0, 0, 220, 380}, {0, 425, 220, 805}, {524, 0, 744, 380}, {524, 425, 744, 805}};
    for (int i = 0; i < 4; ++i) {
        HWND panel = app.panelWindows[i];
        ASSERT_TRUE(IsWindow(panel)) << "panel " << i;
        // Identifiers run on from 12001 in the order of the panel array, so the last panel has
        // 12004.
        EXPECT_EQ(GetDlgCtrlID(panel), 12001 + i);
        EXPECT_EQ(GetParent(panel), Main());
        EXPECT_TRUE(IsWindowVisible(panel));
        EXPECT_EQ(DescribeRect(RectInMain(panel)), DescribeRect(expected[i])) << "panel " << i;
        EXPECT_EQ(WindowText(panel), "Panel");
    }
}

TEST_F(StartupTest, ControlsHaveTheirRectanglesIdentifiersAndTexts) {
    // CL 220, CR 524, CB 805, BT 425, MX 372, PH 380.
    const struct {
        const char* name;
        // The arrays put acceleration at index 0 and airspeed at index 1, the reverse of their
        // order on screen, so check the index when adding a row.
        HWND handle;
        int id;
        RECT rect;
        // Hidden controls still exist and keep a rectangle, so they are checked like the others.
        // The airspeed and altitude readouts have tops at 840 and 980, below the client area's
        // bottom edge of 805.
        bool visible;
        const char* text;  // null: not checked
    } controls[] = {
        {"Start", app.startButton, 10110, {200, 387, 305, 415}, true, "Start"},
        {"Reset", app.resetButton, 10120, {439, 387, 544, 415}, true, "Reset"},
        {"Stress", app.stressButton, 10140, {320, 387, 425, 415}, true, "Stress"},
        {"Settings", app.settingsButton, 10130, {409, 48, 514, 76}, false, "Settings"},
        {"airspeed bar", app.scrollBars[1], 10020, {245, 480, 265, 790}, true, nullptr},
        {"acceleration bar", app.scrollBars[0], 10010, {315, 510, 335, 725}, true, nullptr},
        {"vertical speed bar", app.scrollBars[2], 10030, {409, 510, 429, 725}, true, nullptr},
        {"altitude bar", app.scrollBars[3], 10040, {479, 480, 499, 790}, true, nullptr},
        {"acceleration readout", app.readouts[0], 10012, {270, 770, 365, 788}, true, "5. kts/sec"},
        {"airspeed readout", app.readouts[1], 10022, {270, 840, 365, 858}, false, "390 kts"},
        {"vertical speed readout", app.readouts[2], 10032, {379, 770, 474, 788}, true, "-1000 fpm"},
        {"altitude readout", app.readouts[3], 10042, {379, 980, 474, 998}, false, "25000 ft"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(IsWindow(c.handle));
        EXPECT_EQ(GetParent(c.handle), Main());
        EXPECT_EQ(GetDlgCtrlID(c.handle), c.id);
        EXPECT_EQ(DescribeRect(RectInMain(c.handle)), DescribeRect(c.rect));
        EXPECT_EQ(bool(IsWindowVisible(c.handle)), c.visible);
        // The scroll bars carry a null text, which must not reach the string comparison.
        if (c.text) {
            EXPECT_EQ(WindowText(c.handle), c.text);
        }
    }
    // The three visible buttons share one row in the band between the halves.
    for (HWND button : {app.startButton, app.stressButton, app.resetButton}) {
        EXPECT_EQ(RectInMain(button).top, 387);
    }
}

TEST_F(StartupTest, ScrollBarsStartFromTheResetValues) {
    // In array order: 75 belongs to an acceleration of 5, 100 to an airspeed of 390, 103 to a
    // vertical speed of -1000 and 109 to an altitude of 25000.
    const int expected[4] = {75, 100, 103, 109};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(GetScrollPos(app.scrollBars[i], SB_CTL), expected[i]) << "bar " << i;
    }
    // The range is 0..200: positions beyond it are held at its ends.
    SetScrollPos(app.scrollBars[1], SB_CTL, 250, FALSE);
    // Read back separately because SetScrollPos returns the previous position, not the one it has
    // just stored.
    EXPECT_EQ(GetScrollPos(app.scrollBars[1], SB_CTL), 200);
    SetScrollPos(app.scrollBars[1], SB_CTL, -5, FALSE);
    EXPECT_EQ(GetScrollPos(app.scrollBars[1], SB_CTL), 0);
}

TEST_F(StartupTest, SettingsCommandAndPanelDoubleClicksDoNothing) {
    const FlightState before = app.flight;
    // This is the identifier of the hidden Settings button. The command is sent directly, as the
    // button is not visible to be clicked.
    SendMessageA(Main(), WM_COMMAND, 10130, 0);
    const RECT panel = RectInMain(app.panelWindows[0]);
    // Two clicks at one point, with no time run between them, make up the double click; 50 pixels
    // in from the corner is well inside the panel.
    headless::Click(Main(), panel.left + 50, panel.top + 50);
    headless::Click(Main(), panel.left + 50, panel.top + 50);
    headless::Pump();
    // An unchanged identifier means the clock was neither started nor stopped, and the window
    // count below shows that no dialog opened.
    EXPECT_EQ(app.flight.timerId, before.timerId);
    EXPECT_EQ(app.flight.airspeed, before.airspeed);
    EXPECT_EQ(headless::TopLevelWindows().size(), 1u);
    EXPECT_TRUE(IsWindow(Main()));
}

TEST(StartupFailure, NoMainWindowEndsWinMainWithAMessageAndAFailureCode) {
    // Brings up the host alone, so that the altered table can be registered before WinMain runs.
    HINSTANCE instance = StartHost();
    // Without its class name string the main window's class cannot be found.
    static ResourceTable table = ProgramResources();
    // The strings are cleared in a local copy, which is static so that the address registered next
    // stays valid after the test returns.
    table.strings.clear();
    RegisterResourceTable(instance, &table);
    testing::internal::CaptureStderr();
    const int code = WinMain(instance, nullptr, nullptr, SW_SHOWNORMAL);
    // Captured output is collected before the checks, so that their own failure messages are not
    // swallowed.
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(error, "orvale: cannot create the main window\n");
    EXPECT_TRUE(headless::TopLevelWindows().empty()) << "nothing is shown";
    // No fixture does the cleaning up here, so the test does it itself.
    StopApp();
}

}  // namespace
