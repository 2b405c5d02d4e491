// A documentation figure is the program's own pixels, cropped, side by side and enlarged;
// the call-outs change only the pixels around their disc, line and ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/support/figure.h"

namespace {

using tooling::Figure;
using tooling::HeadlessRun;
using tooling::RunSetup;

RunSetup StartUp() {
    RunSetup setup;
    setup.preset = tooling::Preset::None;
    return setup;
}

// A copy of the window's pixels that outlives the run.
Surface WindowAtStartUp() {
    HeadlessRun run(StartUp());
    EXPECT_TRUE(run.Started());
    const Surface& picture = run.Picture();
    Surface copy;
    copy.width = picture.width;
    copy.height = picture.height;
    for (int y = 0; y < picture.height; ++y)
        copy.pixels.insert(copy.pixels.end(), picture.Row(y), picture.Row(y) + picture.width);
    return copy;
}

constexpr RECT kFirst{40, 180, 100, 200};   // the airspeed readout
constexpr RECT kSecond{640, 160, 710, 210};  // the altitude readout, taller
constexpr int kZoom = 3;

TEST(Figure, TilesAreTheWindowsPixelsSideBySideEnlarged) {
    const Surface window = WindowAtStartUp();
    Figure figure{{{StartUp(), kFirst}, {StartUp(), kSecond}}, kZoom, {}};
    Surface drawn;
    ASSERT_TRUE(tooling::RenderFigure(figure, &drawn));

    const int firstWidth = kFirst.right - kFirst.left, secondLeft = firstWidth + figure.gap;
    ASSERT_EQ(drawn.width, (secondLeft + kSecond.right - kSecond.left) * kZoom);
    ASSERT_EQ(drawn.height, (kSecond.bottom - kSecond.top) * kZoom);
    int wrong = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            const int fx = x / kZoom, fy = y / kZoom;
            uint32_t expected = 0x00E6E6E6;  // the gap and the space below the shorter tile
            if (fx < firstWidth && fy < kFirst.bottom - kFirst.top)
                expected = window.Row(kFirst.top + fy)[kFirst.left + fx];
            else if (fx >= secondLeft)
                expected = window.Row(kSecond.top + fy)[kSecond.left + fx - secondLeft];
            wrong += drawn.Row(y)[x] != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Figure, CalloutsTouchOnlyTheirSurroundings) {
    Figure plain{{{StartUp(), kSecond}}, 2, {}};
    Figure marked = plain;
    const POINT marker{10, 10}, target{50, 40};  // figure pixels before enlarging
    marked.callouts = {{7, marker, target}};
    Surface before, after;
    ASSERT_TRUE(tooling::RenderFigure(plain, &before));
    ASSERT_TRUE(tooling::RenderFigure(marked, &after));
    ASSERT_EQ(before.width, after.width);

    // Distance of a point from the segment marker-target, in enlarged pixels.
    const double ax = marker.x * 2 + 1, ay = marker.y * 2 + 1, bx = target.x * 2 + 1, by = target.y * 2 + 1;
    const auto reach = [&](int x, int y) {
        const double t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)), 0.0, 1.0);
        return std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay)));
    };
    int changedNear = 0, changedFar = 0;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            if (after.Row(y)[x] == before.Row(y)[x])
                continue;
            (reach(x, y) <= 12 ? changedNear : changedFar) += 1;
        }
    }
    EXPECT_GT(changedNear, 300);  // the disc alone covers more
    EXPECT_EQ(changedFar, 0);
}

}  // namespace
