// Four pixels at a time and no branch per pixel: red and blue share one vector of 16-bit
// lanes, green has its own, and every lane computes (c * a + d * (255 - a) + 128) / 255
// rounded as (t + (t >> 8)) >> 8, exact for all 8-bit inputs.
#include "platform/gdi/glyph_blend.h"

#include <cstring>

namespace gdi::detail {
namespace {

using Pixels = uint32_t __attribute__((vector_size(16)));
using Lanes = uint16_t __attribute__((vector_size(16)));
using Coverage = uint8_t __attribute__((vector_size(4)));

[[gnu::always_inline]] inline Lanes Mix(Lanes colour, Lanes dst, Lanes coverage) {
    const Lanes t = colour * coverage + dst * (255 - coverage) + 128;
    return (t + (t >> 8)) >> 8;
}

[[gnu::always_inline]] inline Pixels Blend(Pixels dst, Pixels coverage, Lanes colourRB, Lanes colourG) {
    const Lanes both = Lanes(coverage * 0x10001u);  // the coverage in both 16-bit halves
    const Pixels rb = Pixels(Mix(colourRB, Lanes(dst & 0x00FF00FFu), both));
    const Pixels g = Pixels(Mix(colourG, Lanes((dst >> 8) & 0xFFu), both));
    return rb | (g << 8);
}

}  // namespace

void BlendCoverageRow(uint32_t* dst, const uint8_t* coverage, int width, uint32_t colour) {
    const Pixels c = {colour, colour, colour, colour};
    const Lanes colourRB = Lanes(c & 0x00FF00FFu), colourG = Lanes((c >> 8) & 0xFFu);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Pixels d;
        Coverage a;
        std::memcpy(&d, dst + x, sizeof d);
        std::memcpy(&a, coverage + x, sizeof a);
        d = Blend(d, __builtin_convertvector(a, Pixels), colourRB, colourG);
        std::memcpy(dst + x, &d, sizeof d);
    }
    // The last one to three pixels go through the same lanes, one at a time.
    for (; x < width; ++x) {
        const Pixels d = {dst[x], 0, 0, 0}, a = {coverage[x], 0, 0, 0};
        dst[x] = Blend(d, a, colourRB, colourG)[0];
    }
}

}  // namespace gdi::detail
