// Glyphs from the table rendered at build time (glyph_table.h), for builds without FreeType.
#include <algorithm>
#include <tuple>

#include "platform/gdi/glyph_source.h"
#include "platform/gdi/glyph_source/glyph_table.h"

namespace gdi::detail {
namespace {

using glyph_table::GlyphEntry;
using glyph_table::StrikeEntry;

auto KeyOf(const StrikeEntry& s) { return std::make_tuple(int(s.bold), int(s.em)); }
auto KeyOf(const GlyphEntry& g) { return std::make_tuple(int(g.bold), int(g.em), int(g.quarterTurns), int(g.character)); }

template <class Entry, class Key>
const Entry* Find(const Entry* begin, size_t count, const Key& key) {
    const Entry* end = begin + count;
    const Entry* it = std::lower_bound(begin, end, key, [](const Entry& e, const Key& k) { return KeyOf(e) < k; });
    return it != end && KeyOf(*it) == key ? it : nullptr;
}

}  // namespace

CellMetrics SourceMetrics(int em, bool bold) {
    CellMetrics m;
    if (const StrikeEntry* s = Find(glyph_table::kStrikes, glyph_table::kStrikeCount, std::make_tuple(int(bold), em))) {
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
    const GlyphEntry* g = Find(glyph_table::kGlyphs, glyph_table::kGlyphCount,
                               std::make_tuple(int(bold), em, quarterTurns, int(c)));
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
