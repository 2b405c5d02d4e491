// What a clock tick leaves to be presented: the rectangles whose pixels it changed, not their
// bounding boxes, and nothing of a picture that did not move.
#include <gtest/gtest.h>

#include <vector>

#include "platform/user/window_system.h"
#include "support/app_fixture.h"

namespace {

using PresentTest = AppTest;

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

struct Probe {
    const char* what;
    POINT p;
    bool presented;
};

void ExpectPresented(const win::Window& w, const std::vector<Probe>& probes) {
    for (const Probe& c : probes) {
        bool inside = false;
        for (const RECT& r : w.dirty.Rects()) inside = inside || Inside(r, c.p);
        EXPECT_EQ(inside, c.presented) << c.what;
    }
}

TEST_F(PresentTest, AClockTickLeavesOnlyTheRectanglesItChanged) {
    headless::Pump();
    win::Window* w = win::Find(Main());
    ASSERT_TRUE(w);
    w->dirty.Clear();
    // Far enough that every tape moves.
    app.flight.airspeed += 25;
    app.flight.altitude += 400;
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
    app.flight.acceleration = 0;
    app.flight.verticalSpeed = 0;
    app.OnClockTick();
    w->dirty.Clear();
    app.OnClockTick();
    ExpectPresented(*w, {
        {"non-linear airspeed tape", {70, 200}, false},
        {"conventional airspeed tape", {70, 600}, false},
        {"non-linear altitude tape", {650, 20}, false},
        {"conventional altitude tape", {650, 600}, false},
    });
}

}  // namespace
