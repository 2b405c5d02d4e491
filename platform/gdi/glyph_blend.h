#pragma once
// Blending a row of glyph coverage in the text colour.
#include <cstdint>

namespace gdi::detail {

// Mixes `colour` (0x00RRGGBB) into `width` pixels by coverage / 255 per channel, rounded:
// coverage 255 gives the colour, 0 leaves the pixel's channels as they were.
void BlendCoverageRow(uint32_t* dst, const uint8_t* coverage, int width, uint32_t colour);

}  // namespace gdi::detail
