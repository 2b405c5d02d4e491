#pragma once
// The memory traffic of one clock tick (Reset situation) without any of the drawing: every
// block a tick fills, inverts or blends becomes a memset, every copy a memcpy, of the same
// pixels between buffers of the same sizes (bench/tick_steps.h). A test checks that it writes
// as many pixels as a tick.
#include <cstdint>
#include <cstring>

#include "bench/tick_steps.h"
#include "platform/gdi.h"

namespace tickbaseline {

// How a copy reaches the window: plainly, or as a tick's does, each row compared with the
// window first and copied only when it differs.
enum class WindowStep { Copy, CompareAndCopy };

// Whether two rows differ, read whole as a tick's comparison reads them (no early exit), with
// the widest loads the processor has, as memcmp would use.
using Octet = uint32_t __attribute__((vector_size(32)));
__attribute__((target_clones("avx2", "default"))) inline bool RowsDiffer(const uint32_t* a, const uint32_t* b,
                                                                         int width) {
    Octet differ = {};
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        Octet p, q;
        std::memcpy(&p, a + x, sizeof p);
        std::memcpy(&q, b + x, sizeof q);
        differ |= p ^ q;
    }
    uint32_t any = 0;
    for (; x < width; ++x) any |= a[x] ^ b[x];
    for (int i = 0; i < 8; ++i) any |= differ[i];
    return any != 0;
}

class Buffers {
public:
    explicit Buffers(WindowStep window = WindowStep::CompareAndCopy) : window_(window) {
        for (int i = 0; i < kBuffers; ++i) pixels_[i].assign(size_t(kSizes[i].width) * size_t(kSizes[i].height), 0x00646460u);
    }
    uint32_t* At(Buffer b, int x, int y) { return pixels_[b].data() + size_t(y) * size_t(kSizes[b].width) + size_t(x); }

    // Fills are memsets of one byte value: the library's widest stores, as fast as any
    // colour's (a fill loop of 4-byte pixels compiles to 4-byte stores). Two frames alternate,
    // as a tick's pictures move, so that the window's rows differ and are copied each time.
    void Run() {
        frame_ ^= 1;
        const int kGrey = frame_ ? 0xE6 : 0xE5;
        for (const Step& s : kTick) {
            const size_t rowBytes = size_t(s.w) * sizeof(uint32_t);
            switch (s.op) {
                case Op::Fill:
                    for (int row = 0; row < s.h; ++row) std::memset(At(s.to, s.x, s.y + row), kGrey, rowBytes);
                    break;
                case Op::Run:
                    std::memset(At(s.to, s.x, s.y), kGrey, rowBytes * size_t(s.h));
                    break;
                case Op::Copy:
                    for (int row = 0; row < s.h; ++row) {
                        uint32_t* const to = At(s.to, s.x, s.y + row);
                        const uint32_t* const from = At(s.from, 0, s.fromY + row);
                        if (s.to == Window && window_ == WindowStep::CompareAndCopy && !RowsDiffer(to, from, s.w))
                            continue;
                        std::memcpy(to, from, rowBytes);
                    }
                    break;
            }
        }
    }

private:
    WindowStep window_;
    int frame_ = 0;
    PixelBuffer pixels_[kBuffers];  // the same kind of memory as the surfaces a tick draws in
};

}  // namespace tickbaseline
