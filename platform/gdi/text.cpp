// Text output: glyphs from the cache placed by the text alignment and blended in the
// text colour. Both background modes draw only the glyphs.
#include <algorithm>

#include "platform/gdi/objects.h"
#include "platform/gdi/glyph_blend.h"
#include "platform/gdi/glyph_cache.h"

namespace gdi::detail {
namespace {

// The selected font's strikes for the current device scale; null for a bad font.
Font* ResolvedFont(const Context& context) {
    Font* font = Registry().fonts.FindSelected(context.font);
    if (!font) return nullptr;
    if (!font->strike || font->strikeScale != Scale()) {
        font->strikeScale = Scale();
        font->strike = &GetStrike(font->em, font->bold, font->quarterTurns);
        font->deviceStrike = &GetStrike(font->em * font->strikeScale, font->bold, font->quarterTurns);
    }
    return font;
}

// The strike that lays text out, in logical pixels.
Strike* SelectedStrike(const Context& context) {
    Font* font = ResolvedFont(context);
    return font ? font->strike : nullptr;
}

int64_t Advance(Strike& strike, const char* text, int length) {
    int64_t total = 0;
    for (int i = 0; i < length; ++i) total += strike.At(static_cast<unsigned char>(text[i])).advance;
    return total;
}

void DrawGlyph(const Target& t, const Glyph& g, int64_t penX, int64_t penY, uint32_t colour) {
    const int64_t gx = penX + g.left, gy = penY + g.top;
    const int64_t left = std::max<int64_t>(gx, t.clip.left), right = std::min<int64_t>(gx + g.width, t.clip.right);
    const int64_t top = std::max<int64_t>(gy, t.clip.top), bottom = std::min<int64_t>(gy + g.height, t.clip.bottom);
    if (left >= right || top >= bottom) return;
    const ClipRect written{int(left), int(top), int(right), int(bottom)};
    Touch(t, written);
    WriteCounts().blended += Area(written);
    for (int64_t y = top; y < bottom; ++y) {
        const uint8_t* src = g.coverage.data() + size_t(y - gy) * size_t(g.width) + size_t(left - gx);
        BlendCoverageRow(t.pixels + size_t(y) * t.stride + size_t(left), src, int(right - left), colour);
    }
}

// For the text cell probe: fills the glyph's cell, grown to hold its ink, in `colour`.
void FillGlyphCell(const Target& t, const Strike& layout, const Glyph& g, int64_t penX, int64_t penY, uint32_t colour) {
    const int64_t s = t.scale;
    // The cell as a glyph-relative box in target orientation: advance along, ascent to descent down.
    const int64_t alongFrom = 0, alongTo = int64_t(g.advance) * s;
    const int64_t downFrom = -int64_t(layout.ascent) * s, downTo = int64_t(layout.descent) * s;
    const int64_t ax = penX + alongFrom * layout.dirX + downFrom * layout.downX;
    const int64_t ay = penY + alongFrom * layout.dirY + downFrom * layout.downY;
    const int64_t bx = penX + alongTo * layout.dirX + downTo * layout.downX;
    const int64_t by = penY + alongTo * layout.dirY + downTo * layout.downY;
    int64_t left = std::min(ax, bx), right = std::max(ax, bx), top = std::min(ay, by), bottom = std::max(ay, by);
    if (g.width > 0 && g.height > 0) {
        left = std::min(left, penX + g.left * s);
        top = std::min(top, penY + g.top * s);
        right = std::max(right, penX + int64_t(g.left + g.width) * s);
        bottom = std::max(bottom, penY + int64_t(g.top + g.height) * s);
    }
    left = std::max<int64_t>(left, t.clip.left), right = std::min<int64_t>(right, t.clip.right);
    top = std::max<int64_t>(top, t.clip.top), bottom = std::min<int64_t>(bottom, t.clip.bottom);
    if (left >= right || top >= bottom) return;
    const ClipRect r{int(left), int(top), int(right), int(bottom)};
    Touch(t, r);
    WriteCounts().filled += Area(r);
    for (int row = r.top; row < r.bottom; ++row) std::fill_n(t.pixels + size_t(row) * t.stride + r.left, r.right - r.left, colour);
}

void DrawTextCells(const Target& t, Strike& layout, const char* text, int length, int64_t penX, int64_t penY,
                   uint32_t colour) {
    for (int i = 0; i < length; ++i) {
        const Glyph& g = layout.At(static_cast<unsigned char>(text[i]));
        FillGlyphCell(t, layout, g, penX, penY, colour);
        penX += int64_t(g.advance) * t.scale * layout.dirX;
        penY += int64_t(g.advance) * t.scale * layout.dirY;
    }
}

}  // namespace
}  // namespace gdi::detail

using namespace gdi::detail;

// Text is laid out by the logical strike, in logical pixels scaled to the device, and inked
// by the strike rasterized at the device size, so it stands in the scaled cell of its
// logical self.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
    Context* context = nullptr;
    Target t;
    if (length < 0 || (!text && length > 0) || !ResolveTarget(dc, context, t)) return FALSE;
    Font* font = ResolvedFont(*context);
    if (!font) return FALSE;
    if (length == 0 || t.clip.Empty()) return TRUE;
    Strike& strike = *font->strike;
    Strike& ink = *font->deviceStrike;
    const UINT align = context->textAlign;
    const UINT horizontal = align & TA_CENTER;
    const UINT vertical = align & TA_BASELINE;
    const int64_t extent = horizontal == TA_LEFT ? 0 : Advance(strike, text, length);
    const int64_t along = horizontal == TA_CENTER ? extent / 2 : horizontal == TA_RIGHT ? extent : 0;
    const int64_t down = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -strike.descent : strike.ascent;
    // Pen start on the baseline, in target coordinates.
    const int64_t s = t.scale;
    int64_t penX = t.originX + (x - along * strike.dirX + down * strike.downX) * s;
    int64_t penY = t.originY + (y - along * strike.dirY + down * strike.downY) * s;
    if (const std::optional<uint32_t>& probe = TextCellProbe()) {
        DrawTextCells(t, strike, text, length, penX, penY, *probe);
        return TRUE;
    }
    const uint32_t colour = ToPixel(context->textColour);
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const Glyph& g = ink.At(c);  // at scale 1 the ink strike is the layout strike
        DrawGlyph(t, g, penX, penY, colour);
        const int64_t advance = s == 1 ? g.advance : int64_t(strike.At(c).advance) * s;
        penX += advance * strike.dirX;
        penY += advance * strike.dirY;
    }
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
    Context* context = Registry().contexts.Find(dc.value);
    if (!context || !size || length < 0 || (!text && length > 0)) return FALSE;
    Strike* strike = SelectedStrike(*context);
    if (!strike) return FALSE;
    size->cx = LONG(std::min<int64_t>(Advance(*strike, text, length), INT32_MAX));
    size->cy = strike->ascent + strike->descent;
    return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    Context* context = Registry().contexts.Find(dc.value);
    if (!context || !metrics) return FALSE;
    Strike* strike = SelectedStrike(*context);
    if (!strike) return FALSE;
    metrics->tmAscent = strike->ascent;
    metrics->tmDescent = strike->descent;
    metrics->tmHeight = strike->ascent + strike->descent;
    metrics->tmAveCharWidth = strike->aveCharWidth;
    metrics->tmMaxCharWidth = strike->maxCharWidth;
    return TRUE;
}
