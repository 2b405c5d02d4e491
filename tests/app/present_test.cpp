// What a clock tick leaves to be presented: the rectangles it wrote, not their bounding boxes.
#include <gtest/gtest.h>

#include "platform/user/window_system.h"
#include "support/app_fixture.h"

namespace {

using PresentTest = AppTest;

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

TEST_F(PresentTest, AClockTickLeavesOnlyTheRectanglesItWrote) {
    headless::Pump();
    win::Window* w = win::Find(Main());
    ASSERT_TRUE(w);
    w->dirty.Clear();
    app.OnClockTick();
    const struct {
        const char* what;
        POINT p;
        bool presented;
    } points[] = {
        {"non-linear airspeed tape", {70, 200}, true},
        {"conventional airspeed tape", {70, 600}, true},
        {"non-linear altitude tape", {650, 20}, true},
        {"altitude readout box", {560, 285}, true},
        {"brown bar under the tape", {650, 376}, true},
        {"conventional altitude tape", {650, 600}, true},
        {"panel 2 between the box and the tape", {600, 100}, false},
        {"panel 2 below the box", {600, 350}, false},
        {"centre column", {372, 200}, false},
    };
    for (const auto& c : points) {
        bool inside = false;
        for (const RECT& r : w->dirty.Rects()) inside = inside || Inside(r, c.p);
        EXPECT_EQ(inside, c.presented) << c.what;
    }
}

}  // namespace
