// Binary searches in the glyph table's sorted entries.
#include <algorithm>
#include <tuple>

#include "platform/gdi/glyph_source/glyph_table.h"

namespace gdi::detail::glyph_table {
namespace {

// Both tables share one search: KeyOf turns an entry into a tuple compared from its first field
// on, so the tuple's order must be the order the entries are sorted in.
auto KeyOf(const StrikeEntry& s) { return std::make_tuple(int(s.bold), int(s.em)); }
auto KeyOf(const GlyphEntry& g) { return std::make_tuple(int(g.bold), int(g.em), int(g.quarterTurns), int(g.character)); }

template <class Entry, class Key>
const Entry* Find(const Entry* begin, size_t count, const Key& key) {
    const Entry* end = begin + count;
    const Entry* it = std::lower_bound(begin, end, key, [](const Entry& e, const Key& k) { return KeyOf(e) < k; });
    // For an absent key lower_bound gives the next larger entry or the end, hence both checks.
    return it != end && KeyOf(*it) == key ? it : nullptr;
}

}  // namespace

const StrikeEntry* FindStrike(bool bold, int em) {
    return Find(kStrikes, kStrikeCount, std::make_tuple(int(bold), em));
}

const GlyphEntry* FindGlyph(bool bold, int em, int quarterTurns, unsigned char character) {
    return Find(kGlyphs, kGlyphCount, std::make_tuple(int(bold), em, quarterTurns, int(character)));
}

}  // namespace gdi::detail::glyph_table
