// Object lifetimes, handle misuse, live counts and window (surface) contexts.
#include <memory>
#include <type_traits>

#include "gdi_fixture.h"
#include "support/object_counts.h"

namespace {

// Exercises the drawing layer through its handles: creating, selecting, deleting and misusing
// them, then checking return values, live counts and pixels. The live counts cover more than one
// test's own objects, so tests that use them take a baseline first and compare the difference.
// Tests on MemoryCanvas draw into the fixture's 16 by 12 bitmap. The surface-context tests build a
// Surface themselves, pass its address to CreateSurfaceDC and read the surface directly, so the
// surface has to outlive the context or be released through ReleaseSurfaceContexts first.
constexpr uint32_t kBlack = SurfaceRgb(0, 0, 0);
constexpr uint32_t kWhite = SurfaceRgb(255, 255, 255);

// A drawing colour (RGB) and a surface pixel (SurfaceRgb) hold the same channels in opposite
// byte orders; as different types, one passed for the other does not compile.
template <class Colour>
concept DrawingColour = requires(Colour c) {
    // The concept holds only if all three calls compile for the type, so one function that began
    // to accept a plain integer is not enough to fail the negated assertion below.
    CreateSolidBrush(c);
    CreatePen(PS_SOLID, 1, c);
    SetTextColor(HDC(), c);
};
static_assert(DrawingColour<COLORREF>);
static_assert(!DrawingColour<uint32_t>);
static_assert(!std::is_convertible_v<COLORREF, uint32_t>);

// Subtracts field by field. The result is built by position, so the order here has to stay that of
// the fields in ObjectCounts: contexts, pens, brushes, fonts, bitmaps, regions.
gdi::ObjectCounts Minus(gdi::ObjectCounts a, gdi::ObjectCounts b) {
    return {a.contexts - b.contexts, a.pens - b.pens,       a.brushes - b.brushes,
            a.fonts - b.fonts,       a.bitmaps - b.bitmaps, a.regions - b.regions};
}

using GdiObjects = MemoryCanvas;

TEST_F(GdiObjects, LiveCountsFollowCreationAndDeletion) {
    // Taken after SetUp, so the fixture's own context and bitmap are already in the baseline and
    // cancel out.
    const gdi::ObjectCounts base = gdi::LiveObjects();
    LOGFONTA lf;
    lf.lfHeight = -12;
    HDC extra = CreateCompatibleDC(dc);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HFONT font = CreateFontIndirectA(&lf);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 3, 3);
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    // One object of each kind was made, so each field must have grown by exactly one; an object
    // counted under the wrong kind would show as a 2 beside a 0.
    EXPECT_EQ(Describe(Minus(gdi::LiveObjects(), base)), Describe({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(gdi::LiveObjects().Total() - base.Total(), 6);
    // Fetching a stock object is placed between the two counts, so if it counted as a creation the
    // final difference would not be zero.
    GetStockObject(WHITE_BRUSH);
    EXPECT_TRUE(DeleteDC(extra));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(region));
    EXPECT_EQ(Describe(Minus(gdi::LiveObjects(), base)), Describe({}));
}

TEST_F(GdiObjects, SelectObjectReturnsWhatItReplacedAndRefusesBadHandles) {
    HPEN a = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    HPEN b = CreatePen(PS_SOLID, 1, RGB(2, 2, 2));
    // The first selection hands back the pen a new context starts with, which is the stock black
    // one.
    const HPEN original = SelectObject(dc, a);
    EXPECT_EQ(original, HPEN(GetStockObject(BLACK_PEN)));
    EXPECT_EQ(SelectObject(dc, b), a);
    // Three refused selections follow. Each returns null, and the later selection that returns b
    // proves that none of them disturbed the context.
    EXPECT_EQ(SelectObject(dc, HPEN()), HPEN());                 // null
    // Flipping bit 16 keeps the low 16 bits of the number, so the handle differs from b's only in
    // its upper half and must still be refused.
    EXPECT_EQ(SelectObject(dc, HPEN(b.value ^ 0x10000)), HPEN());  // other generation
    EXPECT_EQ(SelectObject(dc, HPEN(CreateSolidBrush(RGB(0, 0, 0)).value)), HPEN());  // a brush's number
    EXPECT_EQ(SelectObject(dc, original), b);                     // b stayed selected throughout
    // Here the pen is valid and the context is null, so the refusal can only come from the
    // context.
    EXPECT_EQ(SelectObject(HDC(), a), HPEN());
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(GdiObjects, CurrentObjectsReadTheSelectionWithoutChangingIt) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    HBRUSH brush = CreateSolidBrush(RGB(2, 2, 2));
    LOGFONTA lf;
    lf.lfHeight = -12;
    HFONT font = CreateFontIndirectA(&lf);
    const HPEN oldPen = SelectObject(dc, pen);
    const HBRUSH oldBrush = SelectObject(dc, brush);
    const HFONT oldFont = SelectObject(dc, font);

    // The result of GetCurrentObject converts to a handle of the wanted kind, and the conversion
    // yields null when the kind differs, as the OBJ_PEN to HBRUSH check below shows.
    EXPECT_EQ(HPEN(GetCurrentObject(dc, OBJ_PEN)), pen);
    EXPECT_EQ(HBRUSH(GetCurrentObject(dc, OBJ_BRUSH)), brush);
    EXPECT_EQ(HFONT(GetCurrentObject(dc, OBJ_FONT)), font);
    EXPECT_EQ(HBITMAP(GetCurrentObject(dc, OBJ_BITMAP)), bitmap);
    EXPECT_EQ(HPEN(GetCurrentObject(dc, OBJ_PEN)), pen);  // reading deselects nothing
    // Only to the kind asked for, and nothing of a bad context or an unknown kind.
    EXPECT_EQ(HBRUSH(GetCurrentObject(dc, OBJ_PEN)), HBRUSH());
    EXPECT_EQ(HPEN(GetCurrentObject(HDC(), OBJ_PEN)), HPEN());
    EXPECT_EQ(HPEN(GetCurrentObject(dc, 3)), HPEN());

    // The old objects go back in before the deletes; deleting a selected object would only defer
    // its release.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
}

// Deleting an object that a context still holds defers the release until it is deselected
// (or the context is deleted); the handle itself is dead at once.
TEST_F(GdiObjects, DeletingASelectedObjectWaitsForItsContext) {
    // Both halves of this test are measured against this baseline, so the pen of the first half
    // must be fully gone before the last comparison can hold.
    const gdi::ObjectCounts base = gdi::LiveObjects();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    const HPEN old = SelectObject(dc, pen);
    EXPECT_TRUE(DeleteObject(pen));
    // The second delete fails because the first one already killed the handle, even though the pen
    // itself still exists inside the context.
    EXPECT_FALSE(DeleteObject(pen));
    MoveToEx(dc, 0, 2, nullptr);
    // The line runs from x 0 to x 5 on row 2 and leaves out its end point, so pixels 0 to 4 turn
    // white.
    LineTo(dc, 5, 2);  // the context still draws with it
    expectRowSpan(S(), 2, 0, 5, kWhite);
    EXPECT_EQ(gdi::LiveObjects().pens, base.pens + 1);
    // Deselecting still reports the old handle value, and this call is what finally releases the
    // pen, as the count on the next line shows.
    EXPECT_EQ(SelectObject(dc, old), pen);
    EXPECT_EQ(gdi::LiveObjects().pens, base.pens);
    EXPECT_EQ(SelectObject(dc, pen), HPEN());  // released: its handle selects nothing

    // A deleted bitmap lives on in its context until the context goes.
    HDC other = CreateCompatibleDC(dc);
    // Only the bitmap count is compared while this context lives, because the context itself also
    // adds one to the totals.
    HBITMAP bmp = CreateCompatibleBitmap(other, 4, 4);
    const HBITMAP held = SelectObject(other, bmp);
    EXPECT_TRUE(DeleteObject(bmp));
    // The dead handle no longer leads to the pixels, yet the drawing below still reaches them
    // through the context.
    EXPECT_EQ(gdi::BitmapSurface(bmp), nullptr);
    EXPECT_TRUE(PatBlt(other, 0, 0, 4, 4, WHITENESS));
    // Copies a 2 by 2 piece to (8, 8), so (9, 9) is its far corner. A white pixel there shows that
    // the deleted bitmap was both written and read.
    EXPECT_TRUE(BitBlt(dc, 8, 8, 2, 2, other, 0, 0, SRCCOPY));
    expectPixel(S(), 9, 9, kWhite);
    EXPECT_EQ(gdi::LiveObjects().bitmaps, base.bitmaps + 1);
    // Deleting the context frees two objects at once, itself and the bitmap it was holding, which
    // brings every count back to the baseline.
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_EQ(Describe(Minus(gdi::LiveObjects(), base)), Describe({}));
    (void)held;
}

TEST_F(GdiObjects, StaleAndWrongHandlesDoNothing) {
    HDC stale = CreateCompatibleDC(HDC());
    DeleteDC(stale);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HBITMAP deletedBitmap = CreateCompatibleBitmap(dc, 2, 2);
    DeleteObject(deletedBitmap);
    // The bad contexts are null, a deleted one, a live brush's number, all bits set, and the
    // number next to a live context.
    const HDC bad[] = {HDC(), stale, HDC(brush.value), HDC(0xFFFFFFFFu), HDC(dc.value + 1)};
    for (HDC h : bad) {
        SCOPED_TRACE(h.value);
        EXPECT_FALSE(DeleteDC(h));
        EXPECT_FALSE(PatBlt(h, 0, 0, 4, 4, WHITENESS));
        EXPECT_FALSE(BitBlt(h, 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
        // The bad context is tried as the source too, with the good one as target; the check for
        // all black after the loop shows that nothing was copied.
        EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, h, 0, 0, SRCCOPY));
        EXPECT_FALSE(LineTo(h, 3, 3));
        EXPECT_FALSE(MoveToEx(h, 3, 3, nullptr));
        EXPECT_FALSE(Rectangle(h, 0, 0, 3, 3));
        EXPECT_FALSE(TextOutA(h, 0, 0, "x", 1));
        EXPECT_EQ(SelectObject(h, brush), HBRUSH());
        // A null region is a valid argument that removes the clip, so the error here can only be
        // about the context.
        EXPECT_EQ(SelectClipRgn(h, HRGN()), RGN_ERROR);
        EXPECT_FALSE(gdi::SelectedBitmap(h));
        if (h) {  // null stands for the screen here
            EXPECT_FALSE(CreateCompatibleDC(h));
            EXPECT_FALSE(CreateCompatibleBitmap(h, 2, 2));
        }
    }
    EXPECT_EQ(SelectObject(dc, deletedBitmap), HBITMAP());
    EXPECT_FALSE(DeleteObject(HPEN()));
    // An explicit conversion lets a brush's number pose as a region. The delete has to compare the
    // kind and not just find a live object.
    EXPECT_FALSE(DeleteObject(HRGN(brush.value)));
    EXPECT_FALSE(DeleteObject(deletedBitmap));
    EXPECT_EQ(gdi::BitmapSurface(HBITMAP()), nullptr);
    EXPECT_TRUE(AllPixelsAre(kBlack));
    DeleteObject(brush);
}

TEST_F(GdiObjects, ReusedSlotsNeverRevivePastHandles) {
    HBRUSH first = CreateSolidBrush(RGB(0, 0, 0));
    DeleteObject(first);
    // Each round creates and deletes one brush, so storage can be reused again and again. The very
    // first handle must never match a new brush, nor delete one. ASSERT stops at the first failure
    // instead of reporting thousands.
    for (int i = 0; i < 3000; ++i) {
        HBRUSH b = CreateSolidBrush(RGB(i, 0, 0));
        ASSERT_NE(b, first);
        ASSERT_FALSE(DeleteObject(first));
        DeleteObject(b);
    }
}

TEST_F(GdiObjects, StockObjectsSurviveDeletionAndConvertOnlyToTheirKind) {
    // The null brush is a real object with a non-null handle; it merely paints nothing. Null comes
    // back for a wrong kind or an unknown index.
    EXPECT_TRUE(HBRUSH(GetStockObject(NULL_BRUSH)));
    EXPECT_FALSE(HPEN(GetStockObject(NULL_BRUSH)));
    EXPECT_FALSE(HBRUSH(GetStockObject(BLACK_PEN)));
    EXPECT_FALSE(HFONT(GetStockObject(WHITE_BRUSH)));
    EXPECT_FALSE(HBRUSH(GetStockObject(12345)));
    // The return value is left unchecked on purpose of the next steps: what matters is that the
    // brush still paints black afterwards.
    DeleteObject(HBRUSH(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, HBRUSH(GetStockObject(BLACK_BRUSH)));
    PatBlt(dc, 0, 0, 2, 2, WHITENESS);
    // The area was just made white, so black can only come from the stock brush. Had its selection
    // failed, the context's default white brush would have left the area white.
    PatBlt(dc, 0, 0, 2, 2, PATCOPY);
    EXPECT_TRUE(AllPixelsAre(kBlack));
    struct {
        int index;
        uint32_t colour;
    } const brushes[] = {{WHITE_BRUSH, kWhite}, {LTGRAY_BRUSH, SurfaceRgb(192, 192, 192)},
                         {GRAY_BRUSH, SurfaceRgb(128, 128, 128)}, {BLACK_BRUSH, kBlack}};
    for (const auto& b : brushes) {
        SelectObject(dc, HBRUSH(GetStockObject(b.index)));
        PatBlt(dc, 0, 0, 1, 1, PATCOPY);
        expectPixel(S(), 0, 0, b.colour);
    }
}

// A window surface may draw into memory it does not own, with rows longer than its width.
TEST(GdiSurfaceContext, DrawsIntoExternalMemoryWithItsOwnStride) {
    // Rows are 7 words apart but only 5 are visible, so words 5 and 6 of each row are padding that
    // must keep the marker value.
    constexpr int kStride = 7;
    std::vector<uint32_t> display(kStride * 4, 0xABCDEF);
    // The surface also has 20 pixels of its own, 5 by 4, set to zero so that a write to the wrong
    // memory can be noticed.
    Surface window{5, 4, PixelBuffer(20, 0)};
    window.external = display.data();
    window.externalStride = kStride;
    HDC dc = gdi::CreateSurfaceDC(&window, POINT{0, 0}, RECT{0, 0, 5, 4});
    // Runs from -10 to 90 on both axes, so that clipping alone decides what is written.
    PatBlt(dc, -10, -10, 100, 100, BLACKNESS);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < kStride; ++x) {
            ASSERT_EQ(display[size_t(y * kStride + x)], x < 5 ? 0u : 0xABCDEFu) << x << "," << y;
        }
    }
    EXPECT_EQ(window.pixels, PixelBuffer(20, 0)) << "its own pixels are left alone";
    // With a stride of 7 the last visible pixel (4, 3) is word 3 * 7 + 4 = 25; counting by the
    // width would give 19.
    SetPixel(dc, 4, 3, RGB(1, 2, 3));
    expectPixel(window, 4, 3, SurfaceRgb(1, 2, 3));
    DeleteDC(dc);
}

// A window context remembers what it wrote, so that only that part is presented.
namespace {
// Used where a test cares only that nothing was recorded, not which coordinates an empty rectangle
// carries.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

TEST(GdiSurfaceContext, DrawnBoundsGrowWithEachWriteAndStayInsideTheBounds) {
    Surface window{40, 30, PixelBuffer(1200, 0)};
    // The context's (0, 0) is the surface's (10, 5), and its bounds are 20 by 20 pixels given in
    // surface coordinates.
    HDC dc = gdi::CreateSurfaceDC(&window, POINT{10, 5}, RECT{10, 5, 30, 25});
    // Unpacks the rectangle into a vector, which EXPECT_EQ can compare and print.
    auto drawn = [&] {
        RECT r = gdi::DrawnBounds(dc);
        return std::vector<int>{r.left, r.top, r.right, r.bottom};
    };
    EXPECT_EQ(drawn(), (std::vector<int>{0, 0, 0, 0}));
    // The bounds are reported in surface coordinates: (2, 3) plus the origin (10, 5) is (12, 8),
    // and the 4 by 2 size ends it at (16, 10).
    PatBlt(dc, 2, 3, 4, 2, WHITENESS);
    EXPECT_EQ(drawn(), (std::vector<int>{12, 8, 16, 10}));
    // This pixel is (10, 5) on the surface. The union with the earlier rectangle moves left and
    // top but keeps right 16 and bottom 10.
    SetPixel(dc, 0, 0, RGB(1, 1, 1));
    EXPECT_EQ(drawn(), (std::vector<int>{10, 5, 16, 10}));
    PatBlt(dc, 15, 15, 100, 100, BLACKNESS);  // clipped to the context's bounds
    EXPECT_EQ(drawn(), (std::vector<int>{10, 5, 30, 25}));
    DeleteDC(dc);

    // A new context on the same surface starts with nothing recorded, whatever the earlier one
    // drew.
    HDC text = gdi::CreateSurfaceDC(&window, POINT{0, 0}, RECT{0, 0, 40, 30});
    GetPixel(text, 3, 3);
    EXPECT_TRUE(IsEmptyRect(gdi::DrawnBounds(text))) << "reading is not writing";
    // Without a background fill, the recorded area has to come from the glyph's own pixels.
    SetBkMode(text, TRANSPARENT);
    TextOutA(text, 2, 2, "8", 1);
    RECT r = gdi::DrawnBounds(text);
    EXPECT_GE(r.left, 2);
    EXPECT_GT(r.bottom, r.top);
    DeleteDC(text);

    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(memory, 4, 4);
    HBITMAP old = SelectObject(memory, bmp);
    PatBlt(memory, 0, 0, 4, 4, WHITENESS);
    EXPECT_TRUE(IsEmptyRect(gdi::DrawnBounds(memory))) << "only window contexts track";
    SelectObject(memory, old);
    DeleteObject(bmp);
    DeleteDC(memory);
}

// A window context draws into part of a larger surface, with its own origin.
TEST(GdiSurfaceContext, TranslatesByTheOriginAndStaysInsideItsBounds) {
    Surface window{20, 10, PixelBuffer(200, 0x123456)};
    // The bounds span 7 columns and 6 rows of the surface, and their top left corner is also the
    // origin.
    HDC dc = gdi::CreateSurfaceDC(&window, POINT{5, 2}, RECT{5, 2, 12, 8});
    ASSERT_TRUE(dc);
    EXPECT_FALSE(gdi::SelectedBitmap(dc));
    HBITMAP bmp = CreateCompatibleBitmap(dc, 2, 2);
    // A window context draws into its surface and holds no bitmap, so selecting one is refused.
    // The bitmap stays free for the memory context further down.
    EXPECT_EQ(SelectObject(dc, bmp), HBITMAP());
    EXPECT_TRUE(PatBlt(dc, -100, -100, 1000, 1000, WHITENESS));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 5 && x < 12 && y >= 2 && y < 8;
            ASSERT_EQ(window.Row(y)[x], inside ? 0xFFFFFFu : 0x123456u) << x << "," << y;
        }
    }
    SetPixel(dc, 0, 0, RGB(1, 2, 3));
    expectPixel(window, 5, 2, SurfaceRgb(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
    // Column 7 is surface column 12, the excluded right edge of the bounds, so there is nothing to
    // read.
    EXPECT_EQ(GetPixel(dc, 7, 0), CLR_INVALID);

    // Clip regions are given in the context's own coordinates.
    HRGN region = CreateRectRgn(1, 1, 3, 2);
    // With the origin added, the region covers surface columns 6 and 7 of row 3, two pixels in
    // all. The fill below asks for the whole context and may change only those.
    SelectClipRgn(dc, region);
    DeleteObject(region);
    PatBlt(dc, 0, 0, 7, 6, BLACKNESS);
    expectRowSpan(window, 3, 6, 8, kBlack);
    expectPixel(window, 5, 3, kWhite);
    expectPixel(window, 8, 3, kWhite);
    expectRowSpan(window, 4, 5, 12, kWhite);

    // As a source it copies from its own origin.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP old = SelectObject(memory, bmp);
    // The clip region is still set on the window context, but it does not limit reading: pixel (0,
    // 0) lies outside it and is copied all the same.
    BitBlt(memory, 0, 0, 2, 2, dc, 0, 0, SRCCOPY);
    expectPixel(*gdi::BitmapSurface(bmp), 0, 0, SurfaceRgb(1, 2, 3));
    expectPixel(*gdi::BitmapSurface(bmp), 1, 0, kWhite);
    expectPixel(*gdi::BitmapSurface(bmp), 1, 1, kBlack);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bmp);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(gdi::CreateSurfaceDC(nullptr, POINT{}, RECT{}));
}

// A surface about to be freed takes its contexts with it; other contexts stay.
TEST(GdiSurfaceContext, ReleasingASurfaceDeletesItsContexts) {
    const int before = gdi::LiveObjects().contexts;
    auto doomed = std::make_unique<Surface>(Surface{4, 4, PixelBuffer(16)});
    Surface kept{4, 4, PixelBuffer(16)};
    HDC a = gdi::CreateSurfaceDC(doomed.get(), POINT{}, RECT{0, 0, 4, 4});
    // A second context on the same surface, with another origin and smaller bounds, so the release
    // has to find more than one.
    HDC b = gdi::CreateSurfaceDC(doomed.get(), POINT{1, 1}, RECT{1, 1, 3, 3});
    HDC c = gdi::CreateSurfaceDC(&kept, POINT{}, RECT{0, 0, 4, 4});
    // Must come before the surface is freed, while its address still identifies the contexts that
    // draw into it.
    gdi::ReleaseSurfaceContexts(doomed.get());
    doomed.reset();
    EXPECT_FALSE(PatBlt(a, 0, 0, 4, 4, WHITENESS));
    EXPECT_FALSE(PatBlt(b, 0, 0, 4, 4, WHITENESS));
    EXPECT_TRUE(PatBlt(c, 0, 0, 4, 4, WHITENESS));
    // Only the context on the kept surface remains above the starting count.
    EXPECT_EQ(gdi::LiveObjects().contexts, before + 1);
    DeleteDC(c);
}

}  // namespace
