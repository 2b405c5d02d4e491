// What a clock tick leaves to be presented: the rectangles whose pixels it changed, not their
// bounding boxes, and nothing of a picture that did not move.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user/window_system.h"
#include "support/app_fixture.h"

using namespace appfixture;

namespace {

using PresentTest = AppTest;

// Compares the main window's list of dirty rectangles with what an action really altered. Two
// tests call the clock tick directly and probe chosen points; the last one compares the whole
// picture before and after each action, pixel by pixel. The order matters throughout: earlier
// changes are presented or cleared first, and the list is read before anything presents again.
// Rectangles include their left and top edges but not their right and bottom ones, so one from 0
// to 10 holds x = 9 and not x = 10.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A point in main window coordinates, and whether some dirty rectangle must contain it; false
// means that none may.
struct Probe {
    const char* what;
    POINT p;
    bool presented;
};

void ExpectPresented(const win::Window& w, const std::vector<Probe>& probes) {
    for (const Probe& c : probes) {
        bool inside = false;
        // The rectangles count as a union: one that holds the point is enough, and the gaps
        // between them stay outside.
        for (const RECT& r : w.dirty.Rects()) inside = inside || Inside(r, c.p);
        EXPECT_EQ(inside, c.presented) << c.what;
    }
}

TEST_F(PresentTest, AClockTickLeavesOnlyTheRectanglesItChanged) {
    headless::Pump();
    win::Window* w = win::Find(Main());
    ASSERT_TRUE(w);
    // Starts from an empty list, so that each rectangle found later comes from the tick.
    w->dirty.Clear();
    // Far enough that every tape moves.
    app.flight.airspeed += 25;
    app.flight.altitude += 400;
    // Called directly and not followed by a pump, which would present the rectangles before they
    // are probed.
    app.OnClockTick();
    ExpectPresented(*w, {
        {"non-linear airspeed tape", {70, 200}, true},
        {"conventional airspeed tape", {70, 600}, true},
        {"non-linear altitude tape", {650, 20}, true},
        {"altitude readout box", {560, 285}, true},
        {"brown bar under the tape", {650, 376}, true},
        {"conventional altitude tape", {650, 600}, true},
        {"panel 2 between the box and the tape", {600, 100}, false},
        {"panel 2 below the box", {600, 350}, false},
        {"centre column", {372, 200}, false},
    });
}

TEST_F(PresentTest, TapesThatDoNotMoveAreNotPresented) {
    headless::Pump();
    win::Window* w = win::Find(Main());
    ASSERT_TRUE(w);
    // With both rates at zero, a tick has no reason to move airspeed or altitude.
    app.flight.acceleration = 0;
    app.flight.verticalSpeed = 0;
    app.OnClockTick();
    // The first tick may still redraw something for the values just set; dropping its rectangles
    // lets the second be judged alone.
    w->dirty.Clear();
    app.OnClockTick();
    // Only the tapes are probed, so other parts of the window may still be redrawn.
    ExpectPresented(*w, {
        {"non-linear airspeed tape", {70, 200}, false},
        {"conventional airspeed tape", {70, 600}, false},
        {"non-linear altitude tape", {650, 20}, false},
        {"conventional altitude tape", {650, 600}, false},
    });
}

// Dispatches what is queued (paints included) as the program's loop does, without the present
// that headless::Pump ends with.
void DispatchWithoutPresenting() {
    MSG msg;
    // A quit message ends the loop, and it has already been taken off the queue by then.
    while (PeekMessageA(&msg, HWND(), 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A rectangle or row short of the truth leaves stale pixels on the screen: every pixel that
// an action changed lies in a rectangle that the next present sends.
TEST_F(PresentTest, ThePresentedRectanglesCoverEveryPixelThatChanged) {
    // The actions run in this order on one program, each starting from the state the last one
    // left. The final row relies on this: it clears the lost flags that the row before it set.
    const struct {
        const char* what;
        std::function<void(DemoApp&)> act;
    } actions[] = {
        {"a clock tick", [](DemoApp& a) { a.OnClockTick(); }},
        {"the Stress preset and ten ticks",
         [](DemoApp& a) {
             a.ApplyStressPreset();
             for (int i = 0; i < 10; ++i) a.OnClockTick();
         }},
        {"the airspeed bar paged down", [](DemoApp& a) { SendScroll(a.scrollBars[1], SB_PAGEDOWN); }},
        {"the altitude bar dragged", [](DemoApp& a) { SendScroll(a.scrollBars[3], SB_THUMBPOSITION, 20); }},
        {"the vertical speed bar a line up and a tick",
         [](DemoApp& a) {
             SendScroll(a.scrollBars[2], SB_LINEUP);
             a.OnClockTick();
         }},
        {"the flags of lost flight data",
         [](DemoApp& a) {
             a.flightLost = {true, true, true};
             // Setting the flags draws nothing by itself, so each panel is refreshed to bring them
             // into the picture.
             for (HWND panel : a.panelWindows) a.RefreshPanel(panel);
         }},
        {"a source's values after lost data",
         [](DemoApp& a) {
             a.flightLost = {};
             a.ShowFlightValues(120, 0, 5000, -500);
         }},
    };
    for (const auto& action : actions) {
        headless::Pump();  // presents what came before
        win::Window* w = win::Find(Main());
        ASSERT_TRUE(w);
        // Held as an object of its own, as the picture taken after the action is compared with it.
        const Surface before = MainPicture();
        action.act(app);
        // Queued paints must run for the pixels to change, but a present here would use up the
        // rectangles under test.
        DispatchWithoutPresenting();
        const Surface& after = MainPicture();
        long changed = 0, uncovered = 0;
        std::string first;
        for (int y = 0; y < after.height; ++y) {
            for (int x = 0; x < after.width; ++x) {
                // Only changed pixels are checked, so a rectangle may cover more than it needs to
                // without failing here.
                if (after.Row(y)[x] == before.Row(y)[x]) continue;
                ++changed;
                bool inside = false;
                for (const RECT& r : w->dirty.Rects()) inside = inside || Inside(r, POINT{x, y});
                // The count goes up for each uncovered pixel, but the position is kept just for
                // the first, in row order from the top.
                if (!inside && uncovered++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
        // An action that changed nothing would pass the coverage check without testing it.
        EXPECT_GT(changed, 0) << action.what;
        EXPECT_EQ(uncovered, 0) << action.what << ": changed pixels outside every rectangle, the first at " << first;
    }
}

}  // namespace
