// Closing the program: every surface, region and drawing resource released once, the clock
// stopped, exit code 0.
#include <gtest/gtest.h>

#include <functional>

#include "app/WinMain.h"
#include "support/app_fixture.h"
#include "support/object_counts.h"
#include "tapes/PanelSurfaces.h"
#include "tapes/TapeObjects.h"

using namespace appfixture;

namespace {

// Runs WinMain in the headless host. Once the loop is idle, `act` runs once (with the clock
// running, to show that teardown stops it); after that an idle loop ends the test.
int RunProgram(const std::function<void()>& act, gdi::ObjectCounts* before, gdi::ObjectCounts* after) {
    HINSTANCE instance = StartHost();
    const bool tapeBitmapBefore = bool(conventionalAirspeedTape.tapeBitmap);
    *before = gdi::LiveObjects();
    int step = 0;
    headless::SetIdleHandler([&]() {
        switch (step++) {
            case 0:
                PostMessageA(demoApp.mainWindow, WM_COMMAND, 10110, 0);
                return true;
            case 1:
                headless::Run(100);
                act();
                return true;
            default:
                return false;
        }
    });
    const int code = WinMain(instance, nullptr, nullptr, SW_SHOWNORMAL);
    *after = gdi::LiveObjects();
    // The conventional airspeed tape keeps its pre-rendered scale until the program exits.
    if (!tapeBitmapBefore && conventionalAirspeedTape.tapeBitmap) after->bitmaps -= 1;
    EXPECT_GE(step, 2) << "the program reached its loop";
    StopApp();
    return code;
}

TEST(TeardownTest, CloseBoxAndExitCommandReleaseEverythingOnce) {
    const struct {
        const char* what;
        std::function<void()> act;
    } ways[] = {
        {"close box", [] { headless::RequestClose(demoApp.mainWindow); }},
        {"Exit command", [] { PostMessageA(demoApp.mainWindow, WM_COMMAND, 105, 0); }},
        {"Alt+F4", [] { headless::Key(demoApp.mainWindow, VK_F4, headless::kAlt); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        gdi::ObjectCounts before, after;
        const int code = RunProgram(way.act, &before, &after);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Describe(after), Describe(before));
        EXPECT_TRUE(demoApp.drawingResourcesReleased);
        EXPECT_EQ(demoApp.flight.timerId, -1) << "the running clock was stopped";
        EXPECT_FALSE(demoApp.airspeedSurface.dc);
        EXPECT_FALSE(altitudeSurface.dc);
        EXPECT_FALSE(readoutSurface.dc);
        for (HRGN region : {clipRegion1, clipRegion2, clipRegion3, readoutDigitsClip, upperBandClip,
                            lowerBandClip, lowerGroundClip}) {
            EXPECT_FALSE(region);
        }
    }
}

TEST(TeardownTest, ReleasingTwiceDeletesNothingMore) {
    ASSERT_TRUE(StartApp());
    const gdi::ObjectCounts running = gdi::LiveObjects();
    demoApp.ReleaseSurfaces();
    demoApp.ReleaseDrawingResources();
    const gdi::ObjectCounts once = gdi::LiveObjects();
    demoApp.ReleaseSurfaces();
    demoApp.ReleaseDrawingResources();
    EXPECT_EQ(Describe(gdi::LiveObjects()), Describe(once));
    // Three surfaces (a context and a bitmap each) and seven regions went the first time.
    EXPECT_EQ(running.contexts - once.contexts, 3);
    EXPECT_EQ(running.regions - once.regions, 7);
    EXPECT_EQ(running.pens - once.pens, 7);
    EXPECT_EQ(running.brushes - once.brushes, 8);
    EXPECT_EQ(running.fonts - once.fonts, 6);
    EXPECT_EQ(running.bitmaps - once.bitmaps, 3 + 5);
    StopApp();
}

}  // namespace
