// A short life of the program from start-up to teardown; valgrind runs it to find memory
// errors and leaks, and it runs on its own as an ordinary test as well.
#include <gtest/gtest.h>

#include "app/DemoApp.h"
#include "invariants.h"
#include "support/app_fixture.h"
#include "platform/host.h"

namespace {

constexpr int kTicks = 500;
constexpr int kTickMs = 20;
constexpr int kMsInsideAbout = 200;

TEST(ShortRun, StartAboutTicksAndTeardown) {
    std::string error;
    ASSERT_TRUE(appfixture::StartApp(&error)) << error;
    HWND main = demoApp.mainWindow;

    // The About box first: the accelerator works while the main window has the focus,
    // which a click on a control would take away. Inside it time passes, then Escape.
    bool sawAbout = false;
    bool waitedAfterEscape = false;
    headless::SetIdleHandler([&] {
        HWND dialog = appfixture::OpenDialog();
        if (!dialog) return false;
        if (sawAbout) {
            // Escape should have ended the loop; returning false ends it with WM_QUIT.
            waitedAfterEscape = true;
            return false;
        }
        sawAbout = true;
        headless::Run(kMsInsideAbout);
        headless::Key(dialog, VK_ESCAPE, 0, 0x1B);
        return true;
    });
    headless::Key(main, VK_OEM_2, headless::kAlt | headless::kShift, '?');
    headless::SetIdleHandler(nullptr);
    EXPECT_TRUE(sawAbout) << "Alt+? did not open the About box";
    EXPECT_FALSE(waitedAfterEscape) << "the About box's loop kept waiting after Escape";
    EXPECT_EQ(appfixture::OpenDialog(), HWND()) << "Escape did not close the About box";
    EXPECT_EQ(demoApp.flight.timerId, -1) << "the clock started by itself";
    ASSERT_TRUE(IsWindow(main));

    appfixture::ClickControl(demoApp.startButton);
    ASSERT_NE(demoApp.flight.timerId, -1) << "Start did not start the clock";
    const unsigned long long before = appfixture::ClockTicks();
    headless::Run(kTicks * kTickMs);
    const unsigned long long ticks = appfixture::ClockTicks() - before;
    EXPECT_GE(ticks, unsigned(kTicks) - 1);
    EXPECT_LE(ticks, unsigned(kTicks) + 1);
    // Reset values: 0.1 knots per tick.
    EXPECT_NEAR(demoApp.flight.airspeed, 390.0f + 0.1f * float(ticks), 0.5f);

    // Teardown with the clock running.
    EXPECT_TRUE(appfixture::CloseMain());
    EXPECT_TRUE(headless::TopLevelWindows().empty());
    appfixture::StopApp();
}

}  // namespace
