#pragma once
// The memory traffic of one clock tick (Reset situation, scale 1) as a table of steps: every
// block a tick fills, inverts, copies or blends, by buffer, position and size. The benchmark
// baseline (bench/tick_baseline.h) and the floor program of tools/perf.sh
// (tools/floor/floor.cpp) both play it; it has no dependencies so that the floor stays plain.
#include <cstdint>

namespace tickbaseline {

// The buffers a tick touches: the window, the off-screen surfaces and the tape pictures.
enum Buffer { Window, Airspeed, Altitude, Readout, TapePicture, AltitudePicture, BoxPicture, Scale, kBuffers };

struct BufferSize {
    int width, height;
};
constexpr BufferSize kSizes[kBuffers] = {{744, 805}, {145, 380}, {59, 362}, {87, 18},
                                         {59, 362},  {59, 362},  {87, 18},  {53, 3916}};

enum class Op {
    Fill,  // a w x h block at (x, y): fills, the XOR tint's blocks
    Run,   // w pixels in a row from (x, y) on, wrapping: the lines and glyph blends, packed
    Copy,  // a w x h block from (0, fromY) of `from` to (x, y)
};

struct Step {
    Op op;
    Buffer to;
    int x, y, w, h;
    Buffer from = Window;
    int fromY = 0;
};

// In tick order. Runs stand for many small writes (tick lines, glyph rectangles) by their total.
constexpr Step kTick[] = {
    // Panel 0: the grey, the tape picture, the bands, the XOR tint, the ticks, the numbers, the copy.
    {Op::Fill, Airspeed, 0, 0, 145, 380},
    {Op::Copy, Airspeed, 40, 10, 59, 362, TapePicture},
    {Op::Fill, Airspeed, 45, 22, 49, 44},
    {Op::Fill, Airspeed, 45, 203, 49, 142},
    {Op::Fill, Airspeed, 45, 66, 49, 113},
    {Op::Fill, Airspeed, 65, 312, 29, 35},
    {Op::Fill, Airspeed, 44, 113, 51, 68},
    {Op::Fill, Airspeed, 44, 200, 51, 71},
    {Op::Run, Airspeed, 0, 0, 1078, 1},
    {Op::Run, Airspeed, 0, 10, 2305, 1},
    {Op::Copy, Window, 0, 2, 145, 378, Airspeed},
    // Panel 1: the picture, the two windows of the scale, the copy.
    {Op::Copy, Airspeed, 40, 10, 59, 362, TapePicture},
    {Op::Copy, Airspeed, 43, 13, 53, 167, Scale, 1824},
    {Op::Copy, Airspeed, 43, 203, 53, 166, Scale, 2014},
    {Op::Copy, Window, 0, 427, 145, 378, Airspeed},
    // Panel 2: the picture, ticks and numbers, the copy, the box erased, composed and put on
    // the panel, the brown bar.
    {Op::Copy, Altitude, 0, 0, 59, 362, AltitudePicture},
    {Op::Run, Altitude, 0, 0, 159, 1},
    {Op::Run, Altitude, 0, 3, 7583, 1},
    {Op::Copy, Window, 644, 12, 59, 362, Altitude},
    {Op::Fill, Window, 557, 281, 87, 18},
    {Op::Fill, Readout, 0, 0, 87, 18},
    {Op::Copy, Readout, 0, 0, 87, 18, BoxPicture},
    {Op::Run, Readout, 0, 0, 442, 1},
    {Op::Copy, Window, 557, 281, 87, 18, Readout},
    {Op::Fill, Window, 644, 374, 60, 5},
    // Panel 3: the picture, the ticks, the copy.
    {Op::Copy, Altitude, 0, 0, 59, 362, AltitudePicture},
    {Op::Run, Altitude, 0, 200, 100, 1},
    {Op::Copy, Window, 644, 437, 59, 362, Altitude},
};

struct Bytes {
    int64_t filled = 0;  // pixels written without a source
    int64_t copied = 0;  // pixels copied from a source
    constexpr int64_t Total() const { return filled + copied; }
};

// The pixels the steps write, by kind.
constexpr Bytes PixelsOf() {
    Bytes b;
    for (const Step& s : kTick) (s.op == Op::Copy ? b.copied : b.filled) += int64_t(s.w) * s.h;
    return b;
}

// Every step stays inside its buffers.
constexpr bool Fits() {
    for (const Step& s : kTick) {
        const BufferSize& to = kSizes[s.to];
        if (s.op == Op::Run) {
            if (int64_t(s.y) * to.width + s.x + int64_t(s.w) * s.h > int64_t(to.width) * to.height) return false;
        } else if (s.x + s.w > to.width || s.y + s.h > to.height) {
            return false;
        }
        if (s.op == Op::Copy && (s.w > kSizes[s.from].width || s.fromY + s.h > kSizes[s.from].height)) return false;
    }
    return true;
}
static_assert(Fits());

}  // namespace tickbaseline
