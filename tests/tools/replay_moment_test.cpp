// A moment of a recording exported as the tools take their pictures: the picture at --at T
// is the one the program shows when its replay, played from the start, reaches T.
#include <gtest/gtest.h>

#include <string>

#include "tools/support/headless_run.h"

namespace {

tooling::RunSetup Replay(double at, long ticks) {
    tooling::RunSetup setup;
    setup.replay = std::string(ORVALE_SAMPLES_DIR) + "/takeoff-climb.csv";
    setup.at = at;
    setup.ticks = ticks;
    return setup;
}

PixelBuffer Picture(const tooling::RunSetup& setup) {
    tooling::HeadlessRun run(setup);
    EXPECT_TRUE(run.Started()) << run.Problem();
    return run.Picture().pixels;
}

TEST(ReplayMoment, ThePictureAtAMomentIsTheOnePlayingShowsThere) {
    // 20 ms a tick: the 2501st tick from the start shows 50 s.
    const PixelBuffer played = Picture(Replay(-1, 2501));
    EXPECT_TRUE(Picture(Replay(50, 0)) == played);
    EXPECT_TRUE(Picture(Replay(49, 50)) == played) << "--ticks counts on from the moment";
    EXPECT_FALSE(Picture(Replay(60, 0)) == played);
}

TEST(ReplayMoment, AnimationStartsAtTheMoment) {
    const PixelBuffer still = Picture(Replay(30, 0));
    tooling::Recording film;
    film.setup = Replay(29.9, 0);
    film.frames = 2;
    film.ticksPerFrame = 5;
    int frame = 0;
    PixelBuffer second;
    ASSERT_TRUE(tooling::Record(film, [&](const Surface& picture, int) {
        if (++frame == 2) second = picture.pixels;
        return true;
    }));
    EXPECT_TRUE(second == still);
}

}  // namespace
