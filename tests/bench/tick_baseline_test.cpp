// The clock tick's memory baseline moves exactly the pixels a tick writes in the Reset
// situation, as the gdi write counters count them, and both of its window steps leave the
// window as a tick's copies do.
#include <gtest/gtest.h>

#include <cstring>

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

// Every copy into the window, after a pixel of its first, middle and last row has changed
// there: comparing first must still bring back what a plain copy does.
TEST(TickBaselineWindowTest, ComparingFirstLeavesTheWindowAsAPlainCopyDoes) {
    using namespace tickbaseline;
    Buffers compared(WindowStep::CompareAndCopy), copied(WindowStep::Copy);
    compared.Run();
    copied.Run();
    for (const Step& s : kTick) {
        if (s.op != Op::Copy || s.to != Window) continue;
        for (int row : {s.y, s.y + s.h / 2, s.y + s.h - 1}) *compared.At(Window, s.x + s.w - 1, row) ^= 0x00FFFFFFu;
    }
    compared.Run();
    copied.Run();
    const size_t bytes = size_t(kSizes[Window].width) * size_t(kSizes[Window].height) * sizeof(uint32_t);
    EXPECT_EQ(0, std::memcmp(compared.At(Window, 0, 0), copied.At(Window, 0, 0), bytes));
}

}  // namespace
