#pragma once
// Where the glyph cache gets its glyphs and cell metrics: a table that FreeType rendered at
// build time in the program and the browser build, FreeType on the embedded faces in the
// tools and tests (each links one of platform/gdi/glyph_source/).
#include <memory>

#include "platform/gdi/glyph_cache.h"

namespace gdi::detail {

struct CellMetrics {
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// The classic cell metrics of a face at an em height.
CellMetrics SourceMetrics(int em, bool bold);
// The glyph of a character in a strike; null when the cache should turn the upright glyph
// itself (a rotated strike the source does not hold).
std::unique_ptr<Glyph> SourceGlyph(int em, bool bold, int quarterTurns, unsigned char c);

}  // namespace gdi::detail
