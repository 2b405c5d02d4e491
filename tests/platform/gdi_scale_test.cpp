// The device scale: the same random drawing commands at scale 1 and at scale N give the
// scale-1 picture with every pixel repeated N x N; sizes, metrics and bounds stay logical.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/gdi.h"

namespace {

// The canvas size in logical pixels. Surfaces hold kW * scale by kH * scale device pixels, so
// coordinates passed to the drawing calls stay the same at each scale.
constexpr int kW = 40;
constexpr int kH = 30;

// Restores scale 1 whatever the test does.
struct ScaleScope {
    // The scale is state shared by all contexts and bitmaps, so the scope must open before any of
    // them is created. The destructor sets 1, not the value found on entry, so a nested scope
    // would leave the outer one at scale 1.
    explicit ScaleScope(int scale) { gdi::SetDeviceScale(scale); }
    ~ScaleScope() { gdi::SetDeviceScale(1); }
};

// Copies the pixels out because the bitmap is deleted before DrawRandom returns. A null surface
// becomes an empty one, which the size assertions then reject.
Surface CopyOf(const Surface* s) { return s ? *s : Surface{}; }

// Draws a seeded random sequence into a memory bitmap (with a second bitmap as a copy
// source, clip regions, pens of several widths) and into a context on a plain surface
// (translated and bounded, as window contexts are); returns both pictures.
std::pair<Surface, Surface> DrawRandom(int scale, unsigned seed) {
    ScaleScope scope(scale);
    // The runs at scale 1 and scale N must take the same numbers from the generator. Nothing below
    // may therefore pick a number, or skip a pick, depending on the scale.
    std::mt19937 rng(seed);
    // Both ends are included: pick(0, 3) yields 0, 1, 2 or 3.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The language leaves the order of these three picks to the compiler, so a seed's colours can
    // differ between toolchains. The two compared runs share this lambda and agree.
    auto colour = [&] { return RGB(pick(0, 255), pick(0, 255), pick(0, 255)); };

    HDC mem = CreateCompatibleDC(HDC());
    HBITMAP bitmap = CreateCompatibleBitmap(mem, kW, kH);
    HBITMAP previous = SelectObject(mem, bitmap);
    HDC other = CreateCompatibleDC(HDC());
    HBITMAP otherBitmap = CreateCompatibleBitmap(other, kW, kH);
    HBITMAP otherPrevious = SelectObject(other, otherBitmap);
    for (int y = 0; y < kH; ++y) {
        // Red peaks at 39 * 6 = 234 and green at 29 * 8 = 232, so neither wraps. Neighbouring
        // pixels differ, which makes a copy that is off by one pixel visible.
        for (int x = 0; x < kW; ++x) SetPixel(other, x, y, RGB(x * 6, y * 8, (x * y) & 0xFF));
    }
    Surface window;
    // The plain surface is sized in device pixels by hand, while the origin and bounds given to
    // CreateSurfaceDC are logical and carry no factor.
    window.width = kW * scale;
    window.height = kH * scale;
    window.pixels.assign(size_t(window.width) * size_t(window.height), 0x123456u);
    HDC windowDc = gdi::CreateSurfaceDC(&window, POINT{5, 3}, RECT{2, 1, kW - 3, kH - 2});

    const DWORD rops[] = {PATCOPY, PATINVERT, BLACKNESS, WHITENESS};
    for (int step = 0; step < 300; ++step) {
        // About a quarter of the steps go to the surface context and the rest to the bitmap.
        HDC dc = pick(0, 3) == 0 ? windowDc : mem;
        // Positions start left of and above the canvas and run past its far edges. Widths and
        // heights can be zero or negative, so clipping and mirrored extents are exercised too.
        const int x = pick(-8, kW + 4), y = pick(-8, kH + 4), w = pick(-20, 20), h = pick(-20, 20);
        switch (pick(0, 8)) {
            case 0: {
                HBRUSH brush = CreateSolidBrush(colour());
                HBRUSH old = SelectObject(dc, brush);
                PatBlt(dc, x, y, w, h, rops[pick(0, 3)]);
                // The old brush goes back first, so the context does not hold the brush being
                // deleted.
                SelectObject(dc, old);
                DeleteObject(brush);
                break;
            }
            // A source position may lie partly or, at kW or kH, wholly outside the source bitmap.
            case 1: BitBlt(dc, x, y, w, h, other, pick(-5, kW), pick(-5, kH), pick(0, 1) ? SRCCOPY : SRCAND); break;
            case 2: BitBlt(mem, x, y, w, h, mem, pick(-5, kW), pick(-5, kH), SRCCOPY); break;  // overlapping
            case 3: {
                HBRUSH brush = CreateSolidBrush(colour());
                // With a negative w or h this rectangle is inverted; both scales must treat it
                // alike.
                const RECT r{x, y, x + w, y + h};
                FillRect(dc, &r, brush);
                DeleteObject(brush);
                break;
            }
            case 4:
            case 5: {
                HPEN pen = CreatePen(PS_SOLID, pick(0, 4), colour());
                HPEN old = SelectObject(dc, pen);
                MoveToEx(dc, x, y, nullptr);
                const bool straight = pick(0, 1);
                // When straight is false, neither inner pick is made. When it is true, each axis
                // is held with a chance of one half, giving a vertical or horizontal line, a
                // slanted one, or a line that ends where it began.
                LineTo(dc, straight && pick(0, 1) ? x : x + w, straight && pick(0, 1) ? y : y + h);
                if (pick(0, 1)) Rectangle(dc, x, y, x + w, y + h);
                SelectObject(dc, old);
                DeleteObject(pen);
                break;
            }
            case 6: SetPixel(dc, x, y, colour()); break;
            case 7: {
                HRGN region = CreateRectRgn(x, y, x + w, y + h);
                // Two times in three the region becomes the clip, otherwise the clip is removed.
                // The clip stays on this context for later steps, and the region can be deleted at
                // once because selecting it takes a copy.
                SelectClipRgn(dc, pick(0, 2) ? region : HRGN());
                DeleteObject(region);
                break;
            }
            default: SelectClipRgn(dc, HRGN()); break;
        }
    }
    // Both pictures must be taken here, before the bitmap is deleted and the local window surface
    // goes out of scope.
    std::pair<Surface, Surface> out{CopyOf(gdi::BitmapSurface(bitmap)), window};
    out.second.external = nullptr;
    DeleteDC(windowDc);
    // Each bitmap is deselected before it is deleted, and its context goes last.
    SelectObject(other, otherPrevious);
    DeleteObject(otherBitmap);
    DeleteDC(other);
    SelectObject(mem, previous);
    DeleteObject(bitmap);
    DeleteDC(mem);
    return out;
}

// Device pixels of `scaled` that are not the pixel of `one` they lie in (after the first).
long Mismatches(const Surface& one, const Surface& scaled, int scale, std::string* first) {
    long count = 0;
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
            // Integer division finds the logical pixel: at scale 3, device column 7 belongs to
            // column 2. The caller must ensure that `one` covers the scaled size divided by the
            // scale.
            if (scaled.Row(y)[x] == one.Row(y / scale)[x / scale]) continue;
            if (count++ == 0) *first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    return count;
}

TEST(GdiScale, RandomDrawingIsTheScaleOnePictureRepeated) {
    for (int scale : {2, 3, 4}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            const auto one = DrawRandom(1, seed);
            const auto scaled = DrawRandom(scale, seed);
            // Checked with ASSERT because Mismatches takes its loop limits from the scaled picture
            // and would index outside the other one if the sizes did not match.
            ASSERT_EQ(scaled.first.width, kW * scale);
            ASSERT_EQ(scaled.first.height, kH * scale);
            std::string where;
            EXPECT_EQ(Mismatches(one.first, scaled.first, scale, &where), 0)
                << "bitmap, scale " << scale << ", seed " << seed << ", first at " << where;
            EXPECT_EQ(Mismatches(one.second, scaled.second, scale, &where), 0)
                << "surface context, scale " << scale << ", seed " << seed << ", first at " << where;
        }
    }
}

TEST(GdiScale, BitmapsFromPixelsRepeatEachPixel) {
    ScaleScope scope(3);
    const uint32_t pixels[] = {0x112233, 0x445566, 0xFF778899, 0xAABBCC};  // the unused byte is cleared
    HBITMAP bitmap = gdi::CreateBitmapFromPixels(2, 2, pixels);
    const Surface* s = gdi::BitmapSurface(bitmap);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->width, 6);
    ASSERT_EQ(s->height, 6);
    for (int y = 0; y < 6; ++y) {
        // Device pixel (4, 2) maps to index (2 / 3) * 2 + 4 / 3 = 1, so it must be 0x445566. The
        // mask drops the 0xFF in the third value's top byte.
        for (int x = 0; x < 6; ++x) EXPECT_EQ(s->Row(y)[x], pixels[(y / 3) * 2 + x / 3] & 0xFFFFFFu) << x << "," << y;
    }
    DeleteObject(bitmap);
}

// What the caller measures is logical at every scale: text metrics, extents, drawn bounds.
TEST(GdiScale, MetricsAndBoundsStayLogical) {
    struct Measured {
        TEXTMETRICA metrics;
        SIZE extent;
        RECT drawn;
        bool operator==(const Measured& o) const {
            return metrics.tmHeight == o.metrics.tmHeight && metrics.tmAscent == o.metrics.tmAscent &&
                   metrics.tmAveCharWidth == o.metrics.tmAveCharWidth && extent.cx == o.extent.cx &&
                   extent.cy == o.extent.cy && drawn.left == o.drawn.left && drawn.top == o.drawn.top &&
                   drawn.right == o.drawn.right && drawn.bottom == o.drawn.bottom;
        }
    };
    auto measure = [](int scale) {
        ScaleScope scope(scale);
        Surface window;
        window.width = 100 * scale;
        window.height = 50 * scale;
        window.pixels.assign(size_t(window.width) * size_t(window.height), 0);
        HDC dc = gdi::CreateSurfaceDC(&window, POINT{10, 5}, RECT{0, 0, 100, 50});
        LOGFONTA lf;
        lf.lfHeight = -14;
        lf.lfWeight = FW_BOLD;
        HFONT font = CreateFontIndirectA(&lf);
        HFONT old = SelectObject(dc, font);
        Measured m{};
        GetTextMetricsA(dc, &m.metrics);
        GetTextExtentPoint32A(dc, "A380", 4, &m.extent);
        // The measuring calls above draw nothing, so this fill alone decides the drawn bounds.
        PatBlt(dc, 3, 4, 7, 9, BLACKNESS);
        m.drawn = gdi::DrawnBounds(dc);
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        return m;
    };
    const Measured one = measure(1);
    // The bounds include the context's origin: left is 10 + 3 = 13 and bottom is 5 + 4 + 9 = 18.
    EXPECT_EQ(one.drawn.left, 13);
    EXPECT_EQ(one.drawn.bottom, 18);
    for (int scale : {2, 3, 4}) EXPECT_TRUE(measure(scale) == one) << "scale " << scale;
}

// The device pixels of a glyph's ink, drawn in white on black into a memory bitmap.
struct InkSize {
    int across, down;  // along the bitmap's x and y
};

// Draws one "H" at a fixed logical point and scans the whole device surface for pixels that are
// not black. This relies on a new bitmap starting out black.
InkSize GlyphInk(int scale, int em, LONG weight, LONG escapement) {
    ScaleScope scope(scale);
    HDC dc = CreateCompatibleDC(HDC());
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 60, 60);
    HBITMAP previous = SelectObject(dc, bitmap);
    LOGFONTA lf;
    lf.lfHeight = -em;
    lf.lfWeight = weight;
    lf.lfEscapement = escapement;
    HFONT font = CreateFontIndirectA(&lf);
    HFONT oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 20, 40, "H", 1);
    const Surface* s = gdi::BitmapSurface(bitmap);
    // The box starts inverted, so the first ink pixel sets all four sides; right stays -1 if there
    // is none.
    int left = s->width, right = -1, top = s->height, bottom = -1;
    for (int y = 0; y < s->height; ++y) {
        for (int x = 0; x < s->width; ++x) {
            if ((s->Row(y)[x] & 0xFFFFFF) == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    // Both ends are inclusive, hence the + 1. A blank picture gives a zero size.
    return right < 0 ? InkSize{} : InkSize{right - left + 1, bottom - top + 1};
}

// Text at scale N is rasterized at N times the size, not the scale-1 strike drawn at the
// device's pixels: its ink is N times as tall and as wide, give or take the hinting of a
// logical pixel.
TEST(GdiScale, GlyphInkIsScaleTimesTheScaleOneInk) {
    const struct {
        const char* what;
        int em;
        LONG weight, escapement;
    } fonts[] = {
        {"regular 12", 12, FW_NORMAL, 0},
        {"bold 16", 16, FW_BOLD, 0},
        {"regular 14 running upwards", 14, FW_NORMAL, 900},
    };
    for (const auto& f : fonts) {
        const InkSize one = GlyphInk(1, f.em, f.weight, f.escapement);
        // Guards against a blank or tiny scale-1 glyph, since zero ink at both scales would pass
        // the comparisons below.
        ASSERT_GT(one.down, 5) << f.what;
        for (int scale : {2, 3, 4}) {
            const InkSize n = GlyphInk(scale, f.em, f.weight, f.escapement);
            // The tolerance is one logical pixel in device pixels: ink 9 rows tall at scale 1 may
            // be 24 to 30 rows at scale 3.
            EXPECT_NEAR(n.down, scale * one.down, scale) << f.what << " at scale " << scale;
            EXPECT_NEAR(n.across, scale * one.across, scale) << f.what << " at scale " << scale;
        }
    }
}

TEST(GdiScale, FactorIsClampedToOneToFour) {
    const struct {
        int asked, got;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {4, 4}, {5, 4}, {100, 4}};
    for (const auto& c : cases) {
        // The scope ends with each pass, so each request is made from scale 1.
        ScaleScope scope(c.asked);
        EXPECT_EQ(gdi::DeviceScale(), c.got) << "asked " << c.asked;
    }
}

}  // namespace
