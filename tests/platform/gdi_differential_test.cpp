// Random drawing commands run through the rasterizer and through a per-pixel reference
// written from the rules alone; the pictures must agree exactly.
#include <climits>
#include <cstdint>
#include <random>

#include "gdi_fixture.h"

namespace {

// Whole pictures are compared after each command, so the surface is kept to 24 x 18 = 432 pixels.
constexpr int kW = 24;
constexpr int kH = 18;

// Half-open: the right column and bottom row lie outside, and a box whose right is not greater
// than its left holds nothing. The 64-bit fields leave room for sums of two extreme ints, such as
// INT_MIN + INT_MIN, which would overflow an int.
struct Box {
    int64_t left, top, right, bottom;
    bool Holds(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A rectangle from a point and a signed extent: negative extents lie before the point.
Box FromExtent(int x, int y, int w, int h) {
    // With x = 10 and w = -3 this gives columns 7, 8 and 9; a zero extent gives an empty box.
    // Widening before the addition keeps INT_MAX + INT_MAX exact.
    const int64_t x0 = w < 0 ? int64_t(x) + w : x, x1 = w < 0 ? int64_t(x) : int64_t(x) + w;
    const int64_t y0 = h < 0 ? int64_t(y) + h : y, y1 = h < 0 ? int64_t(y) : int64_t(y) + h;
    return {x0, y0, x1, y1};
}

// Holds its own copy of the starting picture and replays each command on it. All drawing goes
// through ForEach, so surface bounds and clip are applied in one place and the operations only
// decide a pixel's value.
class Reference {
public:
    explicit Reference(const Surface& start) : s_(start) {}
    const Surface& Picture() const { return s_; }

    void Clip(const Box* box) {
        // A null box turns clipping off; otherwise the box is copied, so the caller may pass a
        // local.
        clipped_ = box != nullptr;
        if (box) clip_ = *box;
    }

    void Pattern(Box box, DWORD rop, uint32_t brush) {
        ForEach(box, [&](uint32_t& p, int, int) {
            // The last branch stands for WHITENESS, so any other rop passed here would also paint
            // white. BLACKNESS and WHITENESS ignore the brush.
            p = rop == PATCOPY ? brush : rop == PATINVERT ? p ^ brush : rop == BLACKNESS ? 0 : 0xFFFFFF;
        });
    }

    void Copy(Box box, const Surface& source, int64_t srcX, int64_t srcY, DWORD rop) {
        // Without the copy, an overlapping self-copy would read pixels already overwritten earlier
        // in the same pass.
        const Surface before = source;  // the source may be this picture
        ForEach(box, [&](uint32_t& p, int x, int y) {
            // The offset is taken from the unclipped box: with left = -3 and srcX = 0, column 0
            // reads source column 3.
            const int64_t sx = x - box.left + srcX, sy = y - box.top + srcY;
            // Pixels with no source counterpart keep their old value.
            if (sx < 0 || sy < 0 || sx >= before.width || sy >= before.height) return;
            const uint32_t v = before.Row(int(sy))[sx];
            p = rop == SRCCOPY ? v : (p & v);
        });
    }

    void Rect(Box box, int ring, uint32_t pen, bool hollow, uint32_t brush) {
        ForEach(box, [&](uint32_t& p, int x, int y) {
            // Distance to the nearest side, 0 on the outermost pixels. In a 10 x 6 box with ring
            // 2, the pen covers distances 0 and 1 and leaves a 6 x 2 interior. Ring 0 draws no
            // frame, and a box too thin for an interior is all pen.
            const int64_t edge = std::min({x - box.left, box.right - 1 - x, y - box.top, box.bottom - 1 - y});
            if (edge < ring) p = pen;
            else if (!hollow) p = brush;
        });
    }

private:
    template <class F>
    void ForEach(Box box, F f) {
        // Walking the surface rather than the box bounds the work even when a box spans billions
        // of columns.
        for (int y = 0; y < s_.height; ++y) {
            for (int x = 0; x < s_.width; ++x) {
                if (box.Holds(x, y) && (!clipped_ || clip_.Holds(x, y))) f(s_.Row(y)[x], x, y);
            }
        }
    }

    Surface s_;
    bool clipped_ = false;
    Box clip_{};
};

class GdiDifferential : public MemoryCanvas {
protected:
    void SetUp() override {
        Open(kW, kH);
        std::vector<uint32_t> pattern(size_t(kW) * kH);
        // The multiplier is odd, so the low 24 bits differ for all 432 indices and a copy shifted
        // by even one pixel shows up.
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint32_t(i * 0x9E3779B1u) & 0xFFFFFF;
        other = gdi::CreateBitmapFromPixels(kW, kH, pattern.data());
        otherDc = CreateCompatibleDC(dc);
        otherPrevious = SelectObject(otherDc, other);
    }
    void TearDown() override {
        // A bitmap must be out of its context before it can be deleted, hence the order here.
        SelectObject(otherDc, otherPrevious);
        DeleteDC(otherDc);
        DeleteObject(other);
        MemoryCanvas::TearDown();
    }

    // One value in ten lies within 3 of an int limit, to exercise overflow; the rest run from -8
    // to 32, on and just around the surface.
    int Coordinate() {
        const int roll = std::uniform_int_distribution<int>(0, 19)(random);
        if (roll == 0) return INT_MIN + std::uniform_int_distribution<int>(0, 3)(random);
        if (roll == 1) return INT_MAX - std::uniform_int_distribution<int>(0, 3)(random);
        return std::uniform_int_distribution<int>(-8, kW + 8)(random);
    }
    // Covers zero, negative and both extreme extents; INT_MIN matters because it has no positive
    // int counterpart.
    int Extent() {
        const int roll = std::uniform_int_distribution<int>(0, 19)(random);
        if (roll == 0) return INT_MAX;
        if (roll == 1) return INT_MIN;
        return std::uniform_int_distribution<int>(-12, 20)(random);
    }
    uint32_t Colour() { return std::uniform_int_distribution<uint32_t>(0, 0xFFFFFF)(random); }
    // Pixels hold red in the high byte, a COLORREF in the low one: 0x112233 becomes 0x332211.
    COLORREF AsColourRef(uint32_t pixel) { return RGB(pixel >> 16, pixel >> 8, pixel); }

    // The fixed seed repeats the same commands on each run, so a reported step can be reproduced.
    // Adding or reordering a draw changes all commands after it.
    std::mt19937 random{20240611};
    HBITMAP other, otherPrevious;
    HDC otherDc;
};

TEST_F(GdiDifferential, RandomCommandsMatchThePerPixelReference) {
    Reference reference(S());
    for (int step = 0; step < 4000; ++step) {
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        if (kind == 0) {  // clip region on or off
            if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
                SelectClipRgn(dc, HRGN());
                reference.Clip(nullptr);
            } else {
                const int l = Coordinate(), t = Coordinate(), r = Coordinate(), b = Coordinate();
                HRGN region = CreateRectRgn(l, t, r, b);
                SelectClipRgn(dc, region);
                // SelectClipRgn works on a copy of the region, so the handle can go at once.
                DeleteObject(region);
                // The corners come in random order, so they are sorted to match the region.
                const Box box{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
                reference.Clip(&box);
            }
        } else if (kind == 1) {  // pattern fill
            const DWORD rops[] = {PATCOPY, PATINVERT, BLACKNESS, WHITENESS};
            const DWORD rop = rops[std::uniform_int_distribution<int>(0, 3)(random)];
            const uint32_t colour = Colour();
            const int x = Coordinate(), y = Coordinate(), w = Extent(), h = Extent();
            HBRUSH brush = CreateSolidBrush(AsColourRef(colour));
            HBRUSH old = SelectObject(dc, brush);
            PatBlt(dc, x, y, w, h, rop);
            SelectObject(dc, old);
            DeleteObject(brush);
            reference.Pattern(FromExtent(x, y, w, h), rop, colour);
        } else if (kind == 2 || kind == 3) {  // copy from the other bitmap or from itself
            const bool self = kind == 3;
            const DWORD rop = std::uniform_int_distribution<int>(0, 1)(random) ? SRCCOPY : SRCAND;
            const int x = Coordinate(), y = Coordinate(), w = Extent(), h = Extent();
            const int sx = std::uniform_int_distribution<int>(-6, kW + 2)(random);
            const int sy = std::uniform_int_distribution<int>(-6, kH + 2)(random);
            BitBlt(dc, x, y, w, h, self ? dc : otherDc, sx, sy, rop);
            const Box box = FromExtent(x, y, w, h);
            // A negative extent moves the source start too: sx = 10 with w = -4 reads columns 6 to
            // 9, unmirrored.
            const Box source = FromExtent(sx, sy, w, h);
            // A self-copy reads the reference's own picture, never the rasterizer's output, so the
            // two sides stay independent.
            reference.Copy(box, self ? reference.Picture() : *gdi::BitmapSurface(other), source.left, source.top, rop);
        } else if (kind == 4) {  // rectangle
            const int width = std::uniform_int_distribution<int>(0, 4)(random);  // 0: null pen
            const bool hollow = std::uniform_int_distribution<int>(0, 3)(random) == 0;
            const uint32_t penColour = Colour(), brushColour = Colour();
            const int l = Coordinate(), t = Coordinate(), r = Coordinate(), b = Coordinate();
            HPEN pen = CreatePen(width ? PS_SOLID : PS_NULL, width, AsColourRef(penColour));
            HBRUSH brush = hollow ? HBRUSH(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(AsColourRef(brushColour));
            HPEN oldPen = SelectObject(dc, pen);
            HBRUSH oldBrush = SelectObject(dc, brush);
            Rectangle(dc, l, t, r, b);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(pen);
            DeleteObject(brush);
            const Box box{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
            reference.Rect(box, width, penColour, hollow, brushColour);
        } else {  // horizontal or vertical line
            const int width = std::uniform_int_distribution<int>(1, 3)(random);
            const uint32_t colour = Colour();
            const int a = Coordinate(), b = Coordinate(), at = Coordinate();
            const bool horizontal = std::uniform_int_distribution<int>(0, 1)(random);
            HPEN pen = CreatePen(PS_SOLID, width, AsColourRef(colour));
            HPEN old = SelectObject(dc, pen);
            MoveToEx(dc, horizontal ? a : at, horizontal ? at : a, nullptr);
            LineTo(dc, horizontal ? b : at, horizontal ? at : b);
            SelectObject(dc, old);
            DeleteObject(pen);
            // Along the line from a towards b, b itself excluded; across it the pen's rows.
            const int64_t from = a < b ? a : int64_t(b) + 1, to = a < b ? b : int64_t(a) + 1;
            // Width 3 at row 10 covers rows 9 to 11, width 2 rows 9 and 10. Lengthwise, a = 6 to b
            // = 2 covers 3 to 6.
            const int64_t lo = int64_t(at) - width / 2, hi = lo + width;
            if (a != b) reference.Pattern(horizontal ? Box{from, lo, to, hi} : Box{lo, from, hi, to}, PATCOPY, colour);
        }
        // Stopping at the first mismatch makes the named command the one that caused it, since the
        // pictures agreed a step earlier.
        ASSERT_EQ(S().pixels, reference.Picture().pixels) << "after step " << step << " (command " << kind << ")";
    }
}

}  // namespace
