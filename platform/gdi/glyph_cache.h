#pragma once
// Glyph cache: Liberation Sans faces rendered by FreeType into anti-aliased coverage
// bitmaps, one strike per em height, weight and quarter-turn rotation.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gdi::detail {

struct Glyph {
    // Offset of the bitmap's top-left pixel from the pen position, in target orientation.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int advance = 0;  // pixels along the writing direction
    std::vector<uint8_t> coverage;  // width x height, rows top to bottom
};

struct Strike {
    int em = 0;
    bool bold = false;
    int quarterTurns = 0;
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    // Writing direction and the direction from ascent to descent, in target pixels.
    int dirX = 1, dirY = 0;
    int downX = 0, downY = 1;

    // The glyph of a single-byte character, rendered on first use.
    const Glyph& At(unsigned char c);

    std::array<std::unique_ptr<Glyph>, 256> glyphs;
    Strike* upright = nullptr;  // the unrotated strike a rotated one derives its glyphs from
};

// The strike for a size, weight and rotation; it lives until the program ends.
Strike& GetStrike(int em, bool bold, int quarterTurns);

}  // namespace gdi::detail
