// FreeType from the built-in font data; glyphs are rendered once per strike and kept.
#include "platform/gdi/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

extern "C" const unsigned char orvale_font_regular[], orvale_font_regular_end[];
extern "C" const unsigned char orvale_font_bold[], orvale_font_bold_end[];

namespace gdi::detail {
namespace {

struct Face {
    FT_Face face = nullptr;
    int sizedEm = 0;  // the pixel size last set, to skip redundant FT_Set_Pixel_Sizes
};

class GlyphCache {
public:
    GlyphCache() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        Open(faces_[0], orvale_font_regular, orvale_font_regular_end);
        Open(faces_[1], orvale_font_bold, orvale_font_bold_end);
    }

    Strike& Get(int em, bool bold, int quarterTurns) {
        auto& slot = strikes_[std::make_tuple(em, bold, quarterTurns)];
        if (!slot) slot = MakeStrike(em, bold, quarterTurns);
        return *slot;
    }

    // Renders one character upright; an empty glyph when the face is missing.
    std::unique_ptr<Glyph> Render(const Strike& strike, unsigned char c) {
        auto glyph = std::make_unique<Glyph>();
        glyph->advance = (strike.em + 1) / 2;
        Face& f = faces_[strike.bold ? 1 : 0];
        if (!f.face || !Size(f, strike.em)) return glyph;
        const FT_UInt index = FT_Get_Char_Index(f.face, c);  // single bytes read as Latin-1
        if (FT_Load_Glyph(f.face, index, FT_LOAD_TARGET_NORMAL) != 0) return glyph;
        FT_GlyphSlot slot = f.face->glyph;
        glyph->advance = int((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
        glyph->left = slot->bitmap_left;
        glyph->top = -slot->bitmap_top;
        glyph->width = int(bitmap.width);
        glyph->height = int(bitmap.rows);
        glyph->coverage.resize(size_t(glyph->width) * size_t(glyph->height));
        for (int y = 0; y < glyph->height; ++y) {
            const unsigned char* row = bitmap.pitch >= 0
                                           ? bitmap.buffer + size_t(y) * size_t(bitmap.pitch)
                                           : bitmap.buffer + size_t(glyph->height - 1 - y) * size_t(-bitmap.pitch);
            std::copy_n(row, glyph->width, glyph->coverage.begin() + ptrdiff_t(y) * glyph->width);
        }
        return glyph;
    }

private:
    void Open(Face& f, const unsigned char* begin, const unsigned char* end) {
        if (FT_New_Memory_Face(library_, begin, FT_Long(end - begin), 0, &f.face) != 0) f.face = nullptr;
    }

    bool Size(Face& f, int em) {
        if (f.sizedEm == em) return true;
        if (FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(em)) != 0) return false;
        f.sizedEm = em;
        return true;
    }

    std::unique_ptr<Strike> MakeStrike(int em, bool bold, int quarterTurns) {
        auto strike = std::make_unique<Strike>();
        strike->em = em;
        strike->bold = bold;
        strike->quarterTurns = quarterTurns;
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
        // Classic cell metrics: the Windows ascent and descent scaled to the em, rounded up.
        long winAscent = 1854, winDescent = 434, avgWidth = 1176, maxWidth = 2048, unitsPerEm = 2048;
        if (FT_Face face = faces_[bold ? 1 : 0].face) {
            unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : unitsPerEm;
            maxWidth = face->max_advance_width;
            if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
                winAscent = os2->usWinAscent;
                winDescent = os2->usWinDescent;
                avgWidth = os2->xAvgCharWidth;
            }
        }
        auto scaleUp = [&](long units) { return int((units * em + unitsPerEm - 1) / unitsPerEm); };
        strike->ascent = scaleUp(winAscent);
        strike->descent = scaleUp(winDescent);
        strike->aveCharWidth = int((avgWidth * em + unitsPerEm / 2) / unitsPerEm);
        strike->maxCharWidth = scaleUp(maxWidth);
        return strike;
    }

    FT_Library library_ = nullptr;
    Face faces_[2];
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
    if (g.width == 0 || g.height == 0) return out;
    const int cornerX = std::min(0, s.dirX) + std::min(0, s.downX);
    const int cornerY = std::min(0, s.dirY) + std::min(0, s.downY);
    auto mapX = [&](int i, int j) { return (g.left + i) * s.dirX + (g.top + j) * s.downX + cornerX; };
    auto mapY = [&](int i, int j) { return (g.left + i) * s.dirY + (g.top + j) * s.downY + cornerY; };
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

const Glyph& Strike::At(unsigned char c) {
    std::unique_ptr<Glyph>& slot = glyphs[c];
    if (!slot) slot = upright ? Rotate(upright->At(c), *this) : Cache().Render(*this, c);
    return *slot;
}

Strike& GetStrike(int em, bool bold, int quarterTurns) {
    return Cache().Get(std::clamp(em, 1, 4096), bold, quarterTurns & 3);
}

}  // namespace gdi::detail
