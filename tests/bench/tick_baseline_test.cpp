// The clock tick's memory baseline moves exactly the pixels a tick writes in the Reset
// situation, as the gdi write counters count them.
#include <gtest/gtest.h>

#include "bench/tick_baseline.h"
#include "support/app_fixture.h"

namespace {

using TickBaselineTest = AppTest;

TEST_F(TickBaselineTest, WritesAsManyPixelsOfEachKindAsATick) {
    headless::Pump();
    app.flight.airspeed = 390.0f;
    app.flight.altitude = 25000.0f;
    const gdi::PixelWrites before = gdi::PixelsWritten();
    app.OnClockTick();
    const gdi::PixelWrites after = gdi::PixelsWritten();
    const tickbaseline::Bytes baseline = tickbaseline::PixelsOf();
    EXPECT_EQ(baseline.copied, int64_t(after.copied - before.copied));
    EXPECT_EQ(baseline.filled, int64_t((after.filled - before.filled) + (after.inverted - before.inverted) +
                                       (after.blended - before.blended)))
        << "fills, XOR tint and glyph blends";
}

}  // namespace
