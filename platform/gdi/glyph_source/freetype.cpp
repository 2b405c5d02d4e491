// Glyphs from FreeType on the built-in font data (glyph_source/fonts.S).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

#include "platform/gdi/glyph_source.h"

// Both entry points work from two embedded faces, regular and bold, opened once on first use and
// shared through Faces(). SourceMetrics reads the faces in font units, while SourceGlyph sets a
// pixel size, loads and renders into the face's glyph slot and copies the result out before
// another load replaces it. A failing step leaves fallback numbers or a glyph without ink, not an
// error.
extern "C" const unsigned char orvale_font_regular[], orvale_font_regular_end[];
extern "C" const unsigned char orvale_font_bold[], orvale_font_bold_end[];

namespace gdi::detail {
namespace {

struct Face {
    FT_Face face = nullptr;
    int sizedEm = 0;  // the pixel size last set, to skip redundant FT_Set_Pixel_Sizes
};

class FreeTypeFaces {
public:
    // If the library does not start, both faces stay null and callers take their fallbacks.
    FreeTypeFaces() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        Open(faces_[0], orvale_font_regular, orvale_font_regular_end);
        Open(faces_[1], orvale_font_bold, orvale_font_bold_end);
    }

    FT_Face Sized(bool bold, int em) {
        Face& f = faces_[bold ? 1 : 0];
        if (!f.face) return nullptr;
        if (f.sizedEm != em) {
            // A width of 0 means the same as the height. sizedEm changes only after success, so a
            // failed size is tried again.
            if (FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(em)) != 0) return nullptr;
            f.sizedEm = em;
        }
        return f.face;
    }

    FT_Face Unsized(bool bold) const { return faces_[bold ? 1 : 0].face; }

private:
    void Open(Face& f, const unsigned char* begin, const unsigned char* end) {
        // FreeType reads from this memory for as long as the face is open and makes no copy.
        if (FT_New_Memory_Face(library_, begin, FT_Long(end - begin), 0, &f.face) != 0) f.face = nullptr;
    }

    FT_Library library_ = nullptr;
    Face faces_[2];
};

// Never destroyed, like the glyph cache that uses it.
FreeTypeFaces& Faces() {
    static FreeTypeFaces& faces = *new FreeTypeFaces;
    return faces;
}

}  // namespace

CellMetrics SourceMetrics(int em, bool bold) {
    // Classic cell metrics: the Windows ascent and descent scaled to the em, rounded up.
    long winAscent = 1854, winDescent = 434, avgWidth = 1176, maxWidth = 2048, unitsPerEm = 2048;
    if (FT_Face face = Faces().Unsized(bold)) {
        unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : unitsPerEm;
        maxWidth = face->max_advance_width;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
            avgWidth = os2->xAvgCharWidth;
        }
    }
    // Rounds up: at em 11, 1854 units give 22441 / 2048 = 10 pixels.
    auto scaleUp = [&](long units) { return int((units * em + unitsPerEm - 1) / unitsPerEm); };
    CellMetrics m;
    m.ascent = scaleUp(winAscent);
    m.descent = scaleUp(winDescent);
    m.aveCharWidth = int((avgWidth * em + unitsPerEm / 2) / unitsPerEm);
    m.maxCharWidth = scaleUp(maxWidth);
    return m;
}

std::unique_ptr<Glyph> SourceGlyph(int em, bool bold, int quarterTurns, unsigned char c) {
    if (quarterTurns != 0) return nullptr;
    auto glyph = std::make_unique<Glyph>();
    // Half an em, rounded up, so that text still moves on when the steps below fail.
    glyph->advance = (em + 1) / 2;
    FT_Face face = Faces().Sized(bold, em);
    if (!face) return glyph;
    const FT_UInt index = FT_Get_Char_Index(face, c);  // single bytes read as Latin-1
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_NORMAL) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    // Advances are in 1/64 pixel; adding 32 rounds to nearest, so 416 (6.5 pixels) becomes 7.
    glyph->advance = int((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
    glyph->left = slot->bitmap_left;
    // FreeType measures the top upwards from the baseline, but target rows grow downwards.
    glyph->top = -slot->bitmap_top;
    glyph->width = int(bitmap.width);
    glyph->height = int(bitmap.rows);
    glyph->coverage.resize(size_t(glyph->width) * size_t(glyph->height));
    for (int y = 0; y < glyph->height; ++y) {
        // A negative pitch means the bottom row is stored first, so the top row of three is stored
        // row 2. Rows may be padded, hence one copy per row.
        const unsigned char* row = bitmap.pitch >= 0
                                       ? bitmap.buffer + size_t(y) * size_t(bitmap.pitch)
                                       : bitmap.buffer + size_t(glyph->height - 1 - y) * size_t(-bitmap.pitch);
        std::copy_n(row, glyph->width, glyph->coverage.begin() + ptrdiff_t(y) * glyph->width);
    }
    return glyph;
}

}  // namespace gdi::detail
