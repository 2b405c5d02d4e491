// The glyph table that the browser build draws its text from holds the glyphs and cell
// metrics the native FreeType cache gives.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/gdi/glyph_cache.h"
#include "platform/gdi/glyph_source/glyph_table.h"

namespace {

using namespace gdi::detail;

TEST(GlyphTable, EveryGlyphIsTheNativeOne) {
    // An empty table would let the loop pass without comparing anything.
    ASSERT_GT(glyph_table::kGlyphCount, 0u);
    for (size_t i = 0; i < glyph_table::kGlyphCount; ++i) {
        const glyph_table::GlyphEntry& e = glyph_table::kGlyphs[i];
        const Glyph& native = GetStrike(e.em, e.bold, e.quarterTurns).At(e.character);
        SCOPED_TRACE(testing::Message() << "bold " << int(e.bold) << ", em " << e.em << ", quarter turns "
                                        << int(e.quarterTurns) << ", '" << char(e.character) << "'");
        // This has to be an ASSERT: the copy below takes its length from the native glyph, which
        // suits the table entry only if the sizes agree.
        ASSERT_EQ(std::make_tuple(e.left, e.top, e.width, e.height, e.advance),
                  std::make_tuple(native.left, native.top, native.width, native.height, native.advance));
        // The glyphs share one coverage array, and offset tells where the bytes of this one begin.
        const std::vector<uint8_t> coverage(glyph_table::kCoverage + e.offset,
                                            glyph_table::kCoverage + e.offset + native.coverage.size());
        ASSERT_EQ(coverage, native.coverage);
    }
}

TEST(GlyphTable, EveryStrikeHasTheNativeCellMetrics) {
    for (size_t i = 0; i < glyph_table::kStrikeCount; ++i) {
        const glyph_table::StrikeEntry& e = glyph_table::kStrikes[i];
        // Cell metrics are compared with the unrotated strike, the one with 0 quarter turns.
        const Strike& native = GetStrike(e.em, e.bold, 0);
        SCOPED_TRACE(testing::Message() << "bold " << int(e.bold) << ", em " << e.em);
        // Nothing later depends on this check, so the loop goes on and reports further strikes
        // that differ.
        EXPECT_EQ(std::make_tuple(e.ascent, e.descent, e.aveCharWidth, e.maxCharWidth),
                  std::make_tuple(native.ascent, native.descent, native.aveCharWidth, native.maxCharWidth));
    }
}

}  // namespace
