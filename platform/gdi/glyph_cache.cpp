// Strikes and their glyphs, taken from the glyph source once and kept; rotated strikes turn
// the upright glyphs unless the source holds them turned.
#include "platform/gdi/glyph_cache.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/gdi/glyph_source.h"

namespace gdi::detail {
namespace {

// Keeps one strike per size, weight and quarter turn, and each strike keeps the glyphs it has been
// asked for. GetStrike normalises the request and finds or builds the strike; Strike::At then
// fills glyphs on first use. A turned strike borrows its metrics, and where needed its glyphs,
// from the upright strike of the same size and weight. Strikes are never removed, so references to
// them and the upright pointers stay valid.
class GlyphCache {
public:
    Strike& Get(int em, bool bold, int quarterTurns) {
        auto& slot = strikes_[std::make_tuple(em, bold, quarterTurns)];
        // Building a turned strike calls Get again and inserts the upright one while slot is held.
        // A std::map keeps references valid across insertions; a container that moves its elements
        // would break this.
        if (!slot) slot = MakeStrike(em, bold, quarterTurns);
        return *slot;
    }

private:
    std::unique_ptr<Strike> MakeStrike(int em, bool bold, int quarterTurns) {
        auto strike = std::make_unique<Strike>();
        strike->em = em;
        strike->bold = bold;
        strike->quarterTurns = quarterTurns;
        // Y grows downwards, so one turn runs text up the screen: dir is (0, -1) and down becomes
        // (1, 0), pointing right.
        static constexpr int kDir[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
        strike->dirX = kDir[quarterTurns][0];
        strike->dirY = kDir[quarterTurns][1];
        strike->downX = -strike->dirY;
        strike->downY = strike->dirX;
        if (quarterTurns != 0) {
            Strike& upright = Get(em, bold, 0);
            strike->upright = &upright;
            strike->ascent = upright.ascent;
            strike->descent = upright.descent;
            strike->aveCharWidth = upright.aveCharWidth;
            strike->maxCharWidth = upright.maxCharWidth;
            return strike;
        }
        const CellMetrics m = SourceMetrics(em, bold);
        strike->ascent = m.ascent;
        strike->descent = m.descent;
        strike->aveCharWidth = m.aveCharWidth;
        strike->maxCharWidth = m.maxCharWidth;
        return strike;
    }

    std::map<std::tuple<int, bool, int>, std::unique_ptr<Strike>> strikes_;
};

// Never destroyed, like the object registry, so late static destructors stay safe.
GlyphCache& Cache() {
    static GlyphCache& cache = *new GlyphCache;
    return cache;
}

// Turns an upright glyph by the strike's rotation: each source pixel's square is mapped
// by the rotation and lands on the target pixel whose square it covers.
std::unique_ptr<Glyph> Rotate(const Glyph& g, const Strike& s) {
    auto out = std::make_unique<Glyph>();
    out->advance = g.advance;
    // A blank glyph keeps its advance but must stop here, as the corner arithmetic below would
    // give it a false size.
    if (g.width == 0 || g.height == 0) return out;
    // A turned pixel square extends to the negative side of its mapped corner. After one turn the
    // pixel at (0, 0) covers y -1..0, so cornerY is -1 and it lands on (0, -1).
    const int cornerX = std::min(0, s.dirX) + std::min(0, s.downX);
    const int cornerY = std::min(0, s.dirY) + std::min(0, s.downY);
    auto mapX = [&](int i, int j) { return (g.left + i) * s.dirX + (g.top + j) * s.downX + cornerX; };
    auto mapY = [&](int i, int j) { return (g.left + i) * s.dirY + (g.top + j) * s.downY + cornerY; };
    // Quarter turns keep a rectangle a rectangle, so two opposite corners give its bounds, in
    // either order.
    const int x0 = mapX(0, 0), x1 = mapX(g.width - 1, g.height - 1);
    const int y0 = mapY(0, 0), y1 = mapY(g.width - 1, g.height - 1);
    out->left = std::min(x0, x1);
    out->top = std::min(y0, y1);
    out->width = std::abs(x1 - x0) + 1;
    out->height = std::abs(y1 - y0) + 1;
    out->coverage.resize(size_t(out->width) * size_t(out->height));
    for (int j = 0; j < g.height; ++j) {
        for (int i = 0; i < g.width; ++i) {
            const int x = mapX(i, j) - out->left, y = mapY(i, j) - out->top;
            out->coverage[size_t(y) * size_t(out->width) + size_t(x)] = g.coverage[size_t(j) * size_t(g.width) + size_t(i)];
        }
    }
    return out;
}

}  // namespace

// Asks the source for this rotation first, then turns the upright glyph, and otherwise stores an
// empty one, so a missing character is looked up only once.
const Glyph& Strike::At(unsigned char c) {
    std::unique_ptr<Glyph>& slot = glyphs[c];
    if (slot) return *slot;
    slot = SourceGlyph(em, bold, quarterTurns, c);
    if (!slot) slot = upright ? Rotate(upright->At(c), *this) : std::make_unique<Glyph>();
    return *slot;
}

Strike& GetStrike(int em, bool bold, int quarterTurns) {
    // Masking wraps the turns into 0..3, the range of the direction table: 5 becomes 1 and -1
    // becomes 3.
    return Cache().Get(std::clamp(em, 1, 4096), bold, quarterTurns & 3);
}

}  // namespace gdi::detail
