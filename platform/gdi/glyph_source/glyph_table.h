#pragma once
// A glyph table of the program or the browser build, written at build time by
// tools/glyph_table from the FreeType glyph cache: the cell metrics of every (face, em) and
// the coverage of every (face, em, rotation, character) the program can draw.
#include <cstddef>
#include <cstdint>

namespace gdi::detail::glyph_table {

struct StrikeEntry {
    uint8_t bold;
    uint16_t em;
    int16_t ascent, descent, aveCharWidth, maxCharWidth;
};

struct GlyphEntry {
    uint8_t bold;
    uint16_t em;
    uint8_t quarterTurns;
    uint8_t character;
    int16_t left, top, width, height, advance;
    uint32_t offset;  // of width x height coverage bytes in kCoverage
};

// The largest device scale whose glyphs (em x scale) the table holds.
extern const int kLargestScale;
// Both sorted by their key fields in declaration order.
extern const StrikeEntry kStrikes[];
extern const size_t kStrikeCount;
extern const GlyphEntry kGlyphs[];
extern const size_t kGlyphCount;
extern const uint8_t kCoverage[];

// The entries of a key, or null (glyph_table_lookup.cpp).
const StrikeEntry* FindStrike(bool bold, int em);
const GlyphEntry* FindGlyph(bool bold, int em, int quarterTurns, unsigned char character);

}  // namespace gdi::detail::glyph_table
