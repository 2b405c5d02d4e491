// Text output: glyphs from the cache placed by the text alignment and blended in the
// text colour. Both background modes draw only the glyphs.
#include <algorithm>

#include "platform/gdi/objects.h"
#include "platform/gdi/glyph_blend.h"
#include "platform/gdi/glyph_cache.h"

namespace gdi::detail {
namespace {

Strike* SelectedStrike(const Context& context) {
    Font* font = Registry().fonts.FindSelected(context.font);
    if (!font) return nullptr;
    if (!font->strike) font->strike = &GetStrike(font->em, font->bold, font->quarterTurns);
    return font->strike;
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

}  // namespace
}  // namespace gdi::detail

using namespace gdi::detail;

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
    Context* context = nullptr;
    Target t;
    if (length < 0 || (!text && length > 0) || !ResolveTarget(dc, context, t)) return FALSE;
    Strike* strike = SelectedStrike(*context);
    if (!strike) return FALSE;
    if (length == 0 || t.clip.Empty()) return TRUE;
    const UINT align = context->textAlign;
    const UINT horizontal = align & TA_CENTER;
    const UINT vertical = align & TA_BASELINE;
    const int64_t extent = horizontal == TA_LEFT ? 0 : Advance(*strike, text, length);
    const int64_t along = horizontal == TA_CENTER ? extent / 2 : horizontal == TA_RIGHT ? extent : 0;
    const int64_t down = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -strike->descent : strike->ascent;
    // Pen start on the baseline, in target coordinates.
    int64_t penX = t.originX + x - along * strike->dirX + down * strike->downX;
    int64_t penY = t.originY + y - along * strike->dirY + down * strike->downY;
    const uint32_t colour = ToPixel(context->textColour);
    for (int i = 0; i < length; ++i) {
        const Glyph& g = strike->At(static_cast<unsigned char>(text[i]));
        DrawGlyph(t, g, penX, penY, colour);
        penX += int64_t(g.advance) * strike->dirX;
        penY += int64_t(g.advance) * strike->dirY;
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
