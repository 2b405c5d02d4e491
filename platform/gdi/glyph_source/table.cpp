// Glyphs from the table rendered at build time (glyph_table.h), for builds without FreeType.
#include "platform/gdi/glyph_source.h"
#include "platform/gdi/glyph_source/glyph_table.h"

namespace gdi::detail {

CellMetrics SourceMetrics(int em, bool bold) {
    CellMetrics m;
    if (const glyph_table::StrikeEntry* s = glyph_table::FindStrike(bold, em)) {
        m.ascent = s->ascent;
        m.descent = s->descent;
        m.aveCharWidth = s->aveCharWidth;
        m.maxCharWidth = s->maxCharWidth;
        return m;
    }
    // A size the table does not hold: the faces' proportions, without glyphs.
    m.ascent = (1854 * em + 2047) / 2048;
    m.descent = (434 * em + 2047) / 2048;
    m.aveCharWidth = (1176 * em + 1024) / 2048;
    m.maxCharWidth = em;
    return m;
}

std::unique_ptr<Glyph> SourceGlyph(int em, bool bold, int quarterTurns, unsigned char c) {
    const glyph_table::GlyphEntry* g = glyph_table::FindGlyph(bold, em, quarterTurns, c);
    if (!g && quarterTurns != 0) return nullptr;
    auto glyph = std::make_unique<Glyph>();
    if (!g) {
        glyph->advance = (em + 1) / 2;
        return glyph;
    }
    glyph->left = g->left;
    glyph->top = g->top;
    glyph->width = g->width;
    glyph->height = g->height;
    glyph->advance = g->advance;
    const uint8_t* coverage = glyph_table::kCoverage + g->offset;
    glyph->coverage.assign(coverage, coverage + size_t(g->width) * size_t(g->height));
    return glyph;
}

}  // namespace gdi::detail
