// Fills, copies, lines, rectangles, pixels and clipping, checked pixel by pixel.
#include <climits>
#include <vector>

#include "gdi_fixture.h"

namespace {

// Draws with one primitive at a time and compares the bitmap with an expected rectangle or
// picture. Most tests clear the fixture's canvas to a known colour, select a pen or brush, draw,
// and then pass the surface to OnlyRectIs, which also catches stray pixels outside the target.
// Rectangles here include left and top and exclude right and bottom. Objects a test creates are
// deselected before they are deleted, so that they are released at once. Extreme coordinates recur
// throughout, because sums such as x plus width can leave the range of an int.
constexpr uint32_t kBlack = SurfaceRgb(0, 0, 0);
constexpr uint32_t kWhite = SurfaceRgb(255, 255, 255);

// The rectangle of pixels in `s` that equal `colour`, and whether they fill it exactly.
bool OnlyRectIs(const Surface& s, RECT r, uint32_t colour) {
    // Works only when the background differs from `colour`. An empty rectangle such as {0, 0, 0,
    // 0} then means that no pixel may have the colour at all.
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            // The two conditions must agree, so a missing pixel inside fails just as a stray one
            // outside does.
            if ((s.Row(y)[x] == colour) != inside) return false;
        }
    }
    return true;
}

using GdiRaster = MemoryCanvas;

TEST_F(GdiRaster, NewContextHoldsDefaultsAndABlackOnePixelBitmap) {
    HDC fresh = CreateCompatibleDC(HDC());
    ASSERT_TRUE(fresh);
    // A new memory context already holds a 1 by 1 bitmap before anything is selected into it.
    const Surface* held = gdi::BitmapSurface(gdi::SelectedBitmap(fresh));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->width, 1);
    EXPECT_EQ(held->height, 1);
    // Selecting returns what was there before, which is how the default pen and brush are read
    // here.
    EXPECT_EQ(SelectObject(fresh, HPEN(GetStockObject(WHITE_PEN))), HPEN(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(SelectObject(fresh, HBRUSH(GetStockObject(BLACK_BRUSH))), HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(SelectObject(fresh, HFONT(GetStockObject(DEFAULT_GUI_FONT))));

    // Drawing into the shared default bitmap is refused, so it stays black for everyone.
    EXPECT_TRUE(PatBlt(fresh, 0, 0, 1, 1, WHITENESS));
    // The fill above reports success although it changes nothing, so only the pixel can show the
    // refusal.
    EXPECT_EQ(GetPixel(fresh, 0, 0), RGB(0, 0, 0));
    // Black would not stand out on a black canvas, so it is made grey before the default bitmap's
    // pixel is copied in.
    Clear(RGB(9, 9, 9));
    EXPECT_TRUE(BitBlt(dc, 3, 4, 1, 1, fresh, 0, 0, SRCCOPY));
    expectPixel(S(), 3, 4, kBlack);
    expectPixel(S(), 4, 4, SurfaceRgb(9, 9, 9));
    DeleteDC(fresh);
}

TEST_F(GdiRaster, CompatibleBitmapsStartBlackAndMayBeEmpty) {
    EXPECT_TRUE(OnlyRectIs(S(), {0, 0, kWidth, kHeight}, kBlack));
    // A 0 by 0 bitmap is a valid object with no pixels. Drawing into it and copying from it both
    // succeed and touch nothing.
    HBITMAP empty = CreateCompatibleBitmap(dc, 0, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(gdi::BitmapSurface(empty)->pixels.size(), 0u);
    HDC other = CreateCompatibleDC(dc);
    HBITMAP old = SelectObject(other, empty);
    EXPECT_TRUE(PatBlt(other, 0, 0, 5, 5, WHITENESS));
    EXPECT_TRUE(BitBlt(dc, 0, 0, 5, 5, other, 0, 0, SRCCOPY));
    EXPECT_TRUE(OnlyRectIs(S(), {0, 0, kWidth, kHeight}, kBlack));
    SelectObject(other, old);
    DeleteDC(other);
    DeleteObject(empty);
    // A negative size is refused, and so is a height of 1,048,576 rows, even at a width of only 4.
    EXPECT_FALSE(CreateCompatibleBitmap(dc, -1, 4));
    EXPECT_FALSE(CreateCompatibleBitmap(dc, 4, 1 << 20));
}

// The colours given to drawing calls are COLORREF, while the expected result is a surface pixel in
// the other byte order.
struct PatternCase {
    const char* name;
    DWORD rop;
    COLORREF before;
    COLORREF brush;
    uint32_t after;
};

TEST_F(GdiRaster, PatternOperationsCombineBrushAndPixels) {
    // PATINVERT is an exclusive or per channel: 100 ^ 80 = 52, 100 ^ 75 = 47 and 95 ^ 75 = 20. The
    // third case applies the same brush to that result and gets the first colour back. BLACKNESS
    // and WHITENESS ignore the red brush.
    const PatternCase cases[] = {
        {"copy", PATCOPY, RGB(1, 2, 3), RGB(200, 100, 50), SurfaceRgb(200, 100, 50)},
        {"invert tint", PATINVERT, RGB(100, 100, 95), RGB(80, 75, 75), SurfaceRgb(52, 47, 20)},
        {"invert twice restores", PATINVERT, RGB(52, 47, 20), RGB(80, 75, 75), SurfaceRgb(100, 100, 95)},
        {"blackness", BLACKNESS, RGB(7, 7, 7), RGB(200, 0, 0), kBlack},
        {"whiteness", WHITENESS, RGB(7, 7, 7), RGB(200, 0, 0), kWhite},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(c.before);
        HBRUSH brush = CreateSolidBrush(c.brush);
        HBRUSH old = SelectObject(dc, brush);
        // Starting at (2, 3) with size 5 by 4, the fill ends before (7, 7).
        EXPECT_TRUE(PatBlt(dc, 2, 3, 5, 4, c.rop));
        SelectObject(dc, old);
        DeleteObject(brush);
        EXPECT_TRUE(OnlyRectIs(S(), {2, 3, 7, 7}, c.after));
    }
}

TEST_F(GdiRaster, FillsCoverExactlyTheirSpanAtEveryWidthAndAlignment) {
    // A fill stores several pixels at a time: whatever a row's start and length, it fills
    // its span and leaves the pixels either side.
    Open(96, 4);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // Nine starting columns and 81 widths make 729 fills. The longest ends at column 88 of 96, so
    // there are always pixels to the right that must survive, and rows 0 and 3 guard above and
    // below.
    for (int left = 0; left < 9; ++left) {
        for (int width = 0; width <= 80; ++width) {
            Clear(RGB(9, 9, 9));
            // Selected afresh in each round because the selection is undone before the check;
            // Clear also swaps a brush of its own in and out.
            const HBRUSH old = SelectObject(dc, brush);
            PatBlt(dc, left, 1, width, 2, PATCOPY);
            SelectObject(dc, old);
            ASSERT_TRUE(OnlyRectIs(S(), {left, 1, left + width, 3}, SurfaceRgb(1, 2, 3)))
                << "left " << left << ", width " << width;
        }
    }
    DeleteObject(brush);
}

TEST_F(GdiRaster, HollowBrushFillsNothing) {
    Clear(RGB(5, 6, 7));
    SelectObject(dc, HBRUSH(GetStockObject(NULL_BRUSH)));
    EXPECT_TRUE(PatBlt(dc, 0, 0, kWidth, kHeight, PATCOPY));
    EXPECT_TRUE(PatBlt(dc, 0, 0, kWidth, kHeight, PATINVERT));
    const RECT all{0, 0, kWidth, kHeight};
    // FillRect takes its brush as an argument, so this path is tested apart from the selected
    // brush. It too reports success while painting nothing.
    EXPECT_EQ(FillRect(dc, &all, HBRUSH(GetStockObject(NULL_BRUSH))), 1);
    EXPECT_TRUE(OnlyRectIs(S(), all, SurfaceRgb(5, 6, 7)));
}

// A negative width or height extends the rectangle to the other side of the given point.
TEST_F(GdiRaster, NegativeExtentsMirrorAcrossThePoint) {
    // With x 5 and width -3 the fill covers columns 2 to 4: the given point becomes the excluded
    // right edge. A width of 0 covers nothing in either direction.
    struct Case {
        int x, y, w, h;
        RECT filled;
    } const cases[] = {
        {5, 4, 3, 2, {5, 4, 8, 6}},
        {5, 4, -3, 2, {2, 4, 5, 6}},
        {5, 4, 3, -2, {5, 2, 8, 4}},
        {5, 4, -3, -2, {2, 2, 5, 4}},
        {5, 4, 0, 5, {0, 0, 0, 0}},
    };
    SelectObject(dc, HBRUSH(GetStockObject(WHITE_BRUSH)));
    for (const Case& c : cases) {
        SCOPED_TRACE(DescribeRect(c.filled));
        Clear(RGB(0, 0, 0));
        PatBlt(dc, c.x, c.y, c.w, c.h, PATCOPY);
        EXPECT_TRUE(OnlyRectIs(S(), c.filled, kWhite));
    }
    // A copy takes the same rectangle at both ends.
    Clear(RGB(0, 0, 0));
    PatBlt(dc, 0, 0, 2, 2, WHITENESS);
    // The target (10, 8) with -2 by -2 is {8, 6, 10, 8}, and the source (2, 2) with the same size
    // is {0, 0, 2, 2}, the white square just drawn.
    BitBlt(dc, 10, 8, -2, -2, dc, 2, 2, SRCCOPY);
    expectFilled(S(), {0, 0, 2, 2}, kWhite);
    expectFilled(S(), {8, 6, 10, 8}, kWhite);
    // Leaves out the first two columns, where the source square lies; the leftmost ink in the rest
    // must be the copy at column 8.
    EXPECT_EQ(inkBounds(S(), kBlack, {2, 0, kWidth, kHeight}).left, 8);
}

TEST_F(GdiRaster, FarAndHugeRectanglesClipWithoutOverflow) {
    // In the fourth case the fill runs left from INT_MAX by 2^31, to -1, and so covers the full
    // width. In the sixth it runs left from 3 and leaves columns 0 to 2. In the first it ends at
    // -1, before the bitmap. The fifth starts near INT_MIN and goes further down, where an int
    // that wrapped round would wrongly appear on the right.
    struct Case {
        int x, y, w, h;
        RECT filled;
    } const cases[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, 0, 0}},
        {-10, -10, INT_MAX, INT_MAX, {0, 0, kWidth, kHeight}},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {0, 0, 0, 0}},
        {INT_MAX, 0, INT_MIN, 3, {0, 0, kWidth, 3}},
        {INT_MIN + 1, 2, -5, 3, {0, 0, 0, 0}},
        {3, 2, INT_MIN, 1, {0, 2, 3, 3}},
        {kWidth - 1, kHeight - 1, 100, 100, {kWidth - 1, kHeight - 1, kWidth, kHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DescribeRect(c.filled));
        Clear(RGB(0, 0, 0));
        PatBlt(dc, c.x, c.y, c.w, c.h, WHITENESS);
        EXPECT_TRUE(OnlyRectIs(S(), c.filled, kWhite));
        // Cleared again so that the copy has a uniform picture to preserve; any white left over
        // would otherwise be mistaken for a copying error.
        Clear(RGB(0, 0, 0));
        BitBlt(dc, c.x, c.y, c.w, c.h, dc, c.x, c.y, SRCCOPY);  // a copy onto itself changes nothing
        EXPECT_TRUE(OnlyRectIs(S(), {0, 0, kWidth, kHeight}, kBlack));
    }
}

TEST_F(GdiRaster, SourceAndIsBitwiseAnd) {
    // White and black are the two ends of a mask; the other values show that the operation works
    // on bits and not on whole pixels.
    const uint32_t picture[] = {SurfaceRgb(255, 255, 255), SurfaceRgb(0, 0, 0), SurfaceRgb(128, 128, 128),
                                SurfaceRgb(0xF0, 0x0F, 0x3C)};
    HBITMAP source = gdi::CreateBitmapFromPixels(4, 1, picture);
    HDC sourceDc = CreateCompatibleDC(dc);
    HBITMAP old = SelectObject(sourceDc, source);
    Clear(RGB(0x5A, 0xA5, 0xFF));
    EXPECT_TRUE(BitBlt(dc, 1, 1, 4, 1, sourceDc, 0, 0, SRCAND));
    expectPixel(S(), 0, 1, SurfaceRgb(0x5A, 0xA5, 0xFF));
    expectPixel(S(), 1, 1, SurfaceRgb(0x5A, 0xA5, 0xFF));  // white keeps the destination
    expectPixel(S(), 2, 1, kBlack);                        // black clears it
    // 128 is 0x80, so only the top bit of each channel passes: 0x5A gives 0x00, 0xA5 and 0xFF give
    // 0x80.
    expectPixel(S(), 3, 1, SurfaceRgb(0x00, 0x80, 0x80));
    // Per channel: 0x5A & 0xF0 = 0x50, 0xA5 & 0x0F = 0x05, 0xFF & 0x3C = 0x3C.
    expectPixel(S(), 4, 1, SurfaceRgb(0x50, 0x05, 0x3C));
    expectPixel(S(), 5, 1, SurfaceRgb(0x5A, 0xA5, 0xFF));
    // AND over a white background leaves a copy of the picture.
    Clear(RGB(255, 255, 255));
    BitBlt(dc, 0, 0, 4, 1, sourceDc, 0, 0, SRCAND);
    for (int x = 0; x < 4; ++x) expectPixel(S(), x, 0, picture[x]);
    SelectObject(sourceDc, old);
    DeleteDC(sourceDc);
    DeleteObject(source);
}

// Copies within one bitmap must read every source pixel before it is overwritten.
TEST_F(GdiRaster, OverlappingCopiesWithinOneBitmap) {
    // The shifts cover left, right, up, down and all four diagonals, because the order in which
    // rows and pixels can be read without loss depends on the direction.
    const struct {
        int dx, dy;
    } shifts[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 3}, {-3, -2}, {3, -1}, {-2, 2}};
    for (DWORD rop : {SRCCOPY, SRCAND}) {
        for (const auto& shift : shifts) {
            SCOPED_TRACE(std::to_string(shift.dx) + "," + std::to_string(shift.dy) + (rop == SRCAND ? " and" : " copy"));
            std::vector<uint32_t> noise(size_t(kWidth) * kHeight);
            // A scattered value per pixel makes a pixel read after it was overwritten show up as a
            // mismatch.
            for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
            HBITMAP picture = gdi::CreateBitmapFromPixels(kWidth, kHeight, noise.data());
            // The new picture is selected before the fixture's bitmap is deleted, so the old one
            // is released at once. Storing the new handle in `bitmap` lets S() read it and
            // TearDown delete it.
            SelectObject(dc, picture);
            DeleteObject(bitmap);
            bitmap = picture;
            // A full copy of the picture as it was, while `s` below is a reference that sees the
            // result of the copy.
            const Surface before = S();
            const Surface& s = S();
            // With these sizes even the largest shifts stay inside the 16 by 12 bitmap, for
            // instance columns 7 to 13 for a shift of 3, so clipping plays no part.
            const int x = 4, y = 3, w = 7, h = 5;
            BitBlt(dc, x + shift.dx, y + shift.dy, w, h, dc, x, y, rop);
            for (int j = 0; j < h; ++j) {
                for (int i = 0; i < w; ++i) {
                    const uint32_t src = before.Row(y + j)[x + i];
                    // The AND also depends on what the target held before the copy, so the
                    // expectation is taken from the saved picture at both places.
                    const uint32_t dst = before.Row(y + shift.dy + j)[x + shift.dx + i];
                    ASSERT_EQ(s.Row(y + shift.dy + j)[x + shift.dx + i], rop == SRCCOPY ? src : (src & dst))
                        << "at " << i << "," << j;
                }
            }
        }
    }
}

TEST_F(GdiRaster, CopyKeepsToWhatBothBitmapsHold) {
    const uint32_t white[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    HBITMAP source = gdi::CreateBitmapFromPixels(2, 2, white);
    HDC sourceDc = CreateCompatibleDC(dc);
    HBITMAP old = SelectObject(sourceDc, source);
    // Source rectangle starts one pixel outside the 2x2 source on each axis.
    BitBlt(dc, 5, 5, 4, 4, sourceDc, -1, -1, SRCCOPY);
    // The first source row and column lie outside and are skipped, and the target moves with them:
    // source (0, 0) lands on (6, 6) and (1, 1) on (7, 7). Source columns 2 and beyond do not exist
    // either.
    EXPECT_TRUE(OnlyRectIs(S(), {6, 6, 8, 8}, kWhite));
    EXPECT_FALSE(BitBlt(dc, 0, 0, 2, 2, HDC(), 0, 0, SRCCOPY));
    SelectObject(sourceDc, old);
    DeleteDC(sourceDc);
    DeleteObject(source);
}

TEST_F(GdiRaster, ClipRegionLimitsDrawingAndExcludesRightAndBottom) {
    HRGN region = CreateRectRgn(9, 8, 3, 2);  // corners in any order
    EXPECT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
    DeleteObject(region);  // the context keeps its own copy
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    EXPECT_TRUE(OnlyRectIs(S(), {3, 2, 9, 8}, kWhite));
    // These two points lie exactly on the excluded right and bottom edges. Nothing may be painted,
    // as the black pixel read after the clip is removed confirms.
    SetPixel(dc, 9, 5, RGB(255, 0, 0));
    SetPixel(dc, 5, 8, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 8, 7), RGB(255, 255, 255));
    // Reading obeys the clip region as well: column 9 is inside the bitmap but outside the clip.
    EXPECT_EQ(GetPixel(dc, 9, 7), CLR_INVALID);
    // A null region removes the clip, which makes the whole bitmap reachable again.
    EXPECT_EQ(SelectClipRgn(dc, HRGN()), SIMPLEREGION);
    EXPECT_EQ(GetPixel(dc, 9, 5), RGB(0, 0, 0));
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    EXPECT_TRUE(OnlyRectIs(S(), {0, 0, kWidth, kHeight}, kWhite));

    // An empty region differs from a null one: it is a real clip that lets nothing through.
    HRGN empty = CreateRectRgn(4, 4, 4, 9);
    EXPECT_EQ(SelectClipRgn(dc, empty), NULLREGION);
    PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
    EXPECT_TRUE(OnlyRectIs(S(), {0, 0, kWidth, kHeight}, kWhite));
    DeleteObject(empty);
    EXPECT_EQ(SelectClipRgn(dc, empty), RGN_ERROR);  // deleted region: the clip stays as it was
    PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
    EXPECT_TRUE(OnlyRectIs(S(), {0, 0, kWidth, kHeight}, kWhite));
}

// `painted` is the exact set of pixels expected after clipping to the canvas; an empty one means
// the line leaves no mark.
struct LineCase {
    const char* name;
    int width;
    POINT from, to;
    RECT painted;
};

// A w-pixel pen covers y - w/2 .. y - w/2 + w - 1 across a horizontal line (columns likewise
// for a vertical one), and the end point is left out along the line.
TEST_F(GdiRaster, StraightLinesCoverThePenWidthAndStopBeforeTheEnd) {
    // Going left from 9 to 2 paints 9 down to 3, so the rectangle is {3, 5, 10, 6}: the start is
    // included whichever way the line runs. A 2-pixel pen at y 5 covers rows 4 and 5. At y 0 it
    // covers rows -1 and 0, and only row 0 is on the canvas.
    const LineCase cases[] = {
        {"right", 1, {2, 5}, {9, 5}, {2, 5, 9, 6}},
        {"left", 1, {9, 5}, {2, 5}, {3, 5, 10, 6}},
        {"down", 1, {4, 1}, {4, 7}, {4, 1, 5, 7}},
        {"up", 1, {4, 7}, {4, 1}, {4, 2, 5, 8}},
        {"2 px right", 2, {2, 5}, {9, 5}, {2, 4, 9, 6}},
        {"2 px down", 2, {4, 1}, {4, 7}, {3, 1, 5, 7}},
        {"3 px right", 3, {2, 5}, {9, 5}, {2, 4, 9, 7}},
        {"past the edges", 2, {-100, 0}, {INT_MAX, 0}, {0, 0, kWidth, 1}},
        {"from far left", 1, {INT_MIN, 3}, {5, 3}, {0, 3, 5, 4}},
        {"single step", 1, {6, 6}, {7, 6}, {6, 6, 7, 7}},
        {"no length", 2, {6, 6}, {6, 6}, {0, 0, 0, 0}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(RGB(0, 0, 0));
        HPEN pen = CreatePen(PS_SOLID, c.width, RGB(60, 60, 250));
        HPEN old = SelectObject(dc, pen);
        // LineTo starts from the current position, so this has to come first.
        MoveToEx(dc, c.from.x, c.from.y, nullptr);
        EXPECT_TRUE(LineTo(dc, c.to.x, c.to.y));
        SelectObject(dc, old);
        DeleteObject(pen);
        EXPECT_TRUE(OnlyRectIs(S(), c.painted, SurfaceRgb(60, 60, 250))) << "expected " << DescribeRect(c.painted);
    }
}

TEST_F(GdiRaster, LinesMoveTheCurrentPositionAndNullPensDrawNothing) {
    POINT previous{};
    MoveToEx(dc, 1, 1, nullptr);
    // The old position is handed back through the pointer; the call before passes null, which is
    // allowed.
    MoveToEx(dc, 2, 3, &previous);
    EXPECT_EQ(previous.x, 1);
    EXPECT_EQ(previous.y, 1);
    SelectObject(dc, HPEN(GetStockObject(WHITE_PEN)));
    LineTo(dc, 6, 3);
    LineTo(dc, 6, 8);  // continues from the end of the first line, which it paints
    // The first line leaves out its end (6, 3) and the second begins there, so the row is white
    // through column 6 without a gap.
    expectRowSpan(S(), 3, 2, 7, kWhite);
    expectColumnSpan(S(), 6, 3, 8, kWhite);
    expectPixel(S(), 6, 8, kBlack);
    Clear(RGB(0, 0, 0));
    SelectObject(dc, HPEN(GetStockObject(NULL_PEN)));
    // Nothing may be painted with the stock null pen, nor with a PS_NULL pen created by hand
    // further down.
    LineTo(dc, 0, 0);
    HPEN nullPen = CreatePen(PS_NULL, 1, RGB(0, 0, 0));
    SelectObject(dc, nullPen);
    LineTo(dc, 10, 0);
    // Takes the created pen out of the context so that the delete releases it right away.
    SelectObject(dc, HPEN(GetStockObject(BLACK_PEN)));
    DeleteObject(nullPen);
    EXPECT_TRUE(OnlyRectIs(S(), {0, 0, kWidth, kHeight}, kBlack));
}

TEST_F(GdiRaster, DiagonalLinesStepOnePixelPerColumnAndSurviveExtremes) {
    SelectObject(dc, HPEN(GetStockObject(WHITE_PEN)));
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 7, 4);  // 6 columns, 3 rows: pixels at x 1..6, end excluded
    // The line falls half a row per column: the exact heights are 1, 1.5, 2, 2.5, 3 and 3.5, and a
    // half goes to the lower row on screen, so 1.5 becomes 2.
    const int rows[] = {1, 2, 2, 3, 3, 4};
    for (int i = 0; i < 6; ++i) expectColumnSpan(S(), 1 + i, rows[i], rows[i] + 1, kWhite);
    expectPixel(S(), 7, 4, kBlack);
    EXPECT_EQ(inkBounds(S(), kBlack).right, 7);

    // The distance from INT_MIN to INT_MAX is 2^32 - 1, which does not fit in 32 bits, so the
    // slope has to be worked out in a wider type.
    const POINT extremes[][2] = {{{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
                                 {{INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}},
                                 {{-5, -3}, {INT_MAX, 100000}},
                                 {{INT_MIN, 5}, {INT_MAX, 6}}};
    for (const auto& line : extremes) {
        // Clearing in each round leaves the ink of the last line alone for the checks after the
        // loop. For the others it is enough that the call returns success.
        Clear(RGB(0, 0, 0));
        HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
        HPEN old = SelectObject(dc, wide);
        MoveToEx(dc, line[0].x, line[0].y, nullptr);
        EXPECT_TRUE(LineTo(dc, line[1].x, line[1].y));
        SelectObject(dc, old);
        DeleteObject(wide);
    }
    // The last one crosses the whole bitmap near rows 4 to 6.
    const RECT ink = inkBounds(S(), kBlack);
    EXPECT_EQ(ink.left, 0);
    EXPECT_EQ(ink.right, kWidth);
    // The canvas lies near the middle of the line, where the height is about 5.5. Its centre may
    // fall on row 5 or 6 and the pen adds one row on each side, so the limits are kept loose.
    EXPECT_GE(ink.top, 3);
    EXPECT_LE(ink.bottom, 8);
}

// One case gives the corners as passed to Rectangle and the two areas expected from them; pixels
// in neither area must keep the background.
struct RectangleCase {
    const char* name;
    bool nullPen;
    int penWidth;
    RECT corners;
    RECT outline;  // all pen colour inside, with `interior` of brush colour cut out
    RECT interior;
};

TEST_F(GdiRaster, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    // The pen is drawn inside the rectangle, so a 2-pixel ring on {2, 3, 9, 9} leaves {4, 5, 7, 7}
    // for the brush. A 3-pixel pen needs 6 pixels per axis and fills a 4 by 4 box entirely. In the
    // last case the ring lies off the canvas on all sides and only the brush shows.
    const RectangleCase cases[] = {
        {"null pen fills exactly", true, 1, {2, 3, 9, 8}, {0, 0, 0, 0}, {2, 3, 9, 8}},
        {"1 px ring", false, 1, {2, 3, 9, 8}, {2, 3, 9, 8}, {3, 4, 8, 7}},
        {"corners reversed", false, 1, {9, 8, 2, 3}, {2, 3, 9, 8}, {3, 4, 8, 7}},
        {"2 px rings", false, 2, {2, 3, 9, 9}, {2, 3, 9, 9}, {4, 5, 7, 7}},
        {"pen wider than the box", false, 3, {2, 3, 6, 7}, {2, 3, 6, 7}, {0, 0, 0, 0}},
        {"zero height", false, 1, {2, 3, 9, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"zero width", true, 1, {4, 3, 4, 9}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"clipped far corners", false, 1, {-5, -5, INT_MAX, INT_MAX}, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}},
    };
    const uint32_t penColour = SurfaceRgb(10, 10, 10), brushColour = SurfaceRgb(128, 64, 0);
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // White is neither the pen's nor the brush's colour, so an unpainted pixel can be told
        // from both.
        Clear(RGB(255, 255, 255));
        HPEN pen = CreatePen(c.nullPen ? PS_NULL : PS_SOLID, c.penWidth, RGB(10, 10, 10));
        HBRUSH brush = CreateSolidBrush(RGB(128, 64, 0));
        HPEN oldPen = SelectObject(dc, pen);
        HBRUSH oldBrush = SelectObject(dc, brush);
        EXPECT_TRUE(Rectangle(dc, c.corners.left, c.corners.top, c.corners.right, c.corners.bottom));
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                auto in = [&](RECT r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
                // The interior is tested first because it lies within the outline rectangle; the
                // other way round, every inner pixel would be expected in pen colour.
                const uint32_t want = in(c.interior) ? brushColour : in(c.outline) ? penColour : kWhite;
                ASSERT_EQ(S().Row(y)[x], want) << "at " << x << "," << y;
            }
        }
    }
}

TEST_F(GdiRaster, RectangleWithHollowBrushDrawsOnlyTheOutline) {
    SelectObject(dc, HPEN(GetStockObject(WHITE_PEN)));
    SelectObject(dc, HBRUSH(GetStockObject(NULL_BRUSH)));
    Rectangle(dc, 1, 1, 6, 5);
    EXPECT_EQ(inkBounds(S(), kBlack).right, 6);
    // On a black canvas an untouched interior stays black; had the default white brush been used,
    // it would be white.
    expectFilled(S(), {2, 2, 5, 4}, kBlack);
    expectRowSpan(S(), 1, 1, 6, kWhite);
    // The bottom edge is given as 5 and excluded, so the lower side of the ring is on row 4.
    expectRowSpan(S(), 4, 1, 6, kWhite);
}

TEST_F(GdiRaster, PixelsConvertBetweenColourValuesAndTheSurfaceFormat) {
    EXPECT_EQ(SetPixel(dc, 2, 3, RGB(10, 20, 30)), RGB(10, 20, 30));
    expectPixel(S(), 2, 3, SurfaceRgb(10, 20, 30));
    EXPECT_EQ(GetPixel(dc, 2, 3), RGB(10, 20, 30));
    // Points outside the bitmap and a null context give the same error value; it differs from each
    // of the colours compared here.
    EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, kWidth, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 0, kHeight, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(GetPixel(HDC(), 0, 0), CLR_INVALID);

    // The first word has its top byte set and the second does not, so clearing that byte must not
    // disturb the colour.
    const uint32_t loaded[] = {0xFF123456, 0x00ABCDEF};
    HBITMAP b = gdi::CreateBitmapFromPixels(2, 1, loaded);
    EXPECT_EQ(gdi::BitmapSurface(b)->pixels[0], 0x123456u);  // the unused byte is cleared
    EXPECT_EQ(gdi::BitmapSurface(b)->pixels[1], 0xABCDEFu);
    DeleteObject(b);
}

TEST_F(GdiRaster, FillRectUsesTheGivenBrushNotTheSelectedOne) {
    HBRUSH red = CreateSolidBrush(RGB(220, 10, 10));
    const RECT r{3, 2, 6, 9};
    // The context still has its default white brush selected, so red shows that the argument was
    // used.
    EXPECT_NE(FillRect(dc, &r, red), 0);
    EXPECT_TRUE(OnlyRectIs(S(), r, SurfaceRgb(220, 10, 10)));
    DeleteObject(red);
    // A deleted brush and a null rectangle each give 0 and leave the canvas alone.
    EXPECT_EQ(FillRect(dc, &r, red), 0);
    EXPECT_EQ(FillRect(dc, nullptr, HBRUSH(GetStockObject(WHITE_BRUSH))), 0);
    // Left 6 lies right of right 3. FillRect treats this as empty, unlike PatBlt, which mirrors a
    // negative width, so the red area stays red.
    const RECT inverted{6, 2, 3, 9};
    FillRect(dc, &inverted, HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(OnlyRectIs(S(), r, SurfaceRgb(220, 10, 10)));
}

}  // namespace
