// Painting: paint order, erasing, window contexts confined to their window, dirty rectangles.
#include <gtest/gtest.h>

#include "platform/user/dirty_rects.h"
#include "platform/user/window_system.h"
#include "support/headless.h"

namespace {

using PaintTest = HeadlessTest;

// Coordinates are those of the top-level window's framebuffer, also when a child did the drawing.
// A child's own position has to be added by the caller.
uint32_t Pixel(HWND top, int x, int y) {
    const Surface& fb = headless::Framebuffer(top);
    return fb.Row(y)[x];
}

// A COLORREF holds red in its lowest byte, so RGB(255, 0, 0) is 0x000000FF and must come out here
// as 0x00FF0000.
constexpr uint32_t kRed = 0x00FF0000;  // framebuffer words are 0x00RRGGBB

// Draws at once through GetDC, without a WM_PAINT. The default rectangle reaches far beyond the
// windows in these tests, so whatever stays unpainted was held back by the context's clipping.
void FillWindow(HWND window, COLORREF colour, RECT rect = RECT{-1000, -1000, 5000, 5000}) {
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    ReleaseDC(window, dc);
}

// Keeps the order of the log and repeats a window that was painted twice, so a comparison checks
// both order and count. Tests clear the log first to drop the messages from setting up.
std::vector<HWND> PaintedWindows() {
    std::vector<HWND> out;
    for (const RecordedMessage& m : Recorded({WM_PAINT})) out.push_back(m.window);
    return out;
}

// Without WS_CLIPCHILDREN, invalidating the parent brings in both children. With it, only the
// child that was invalidated by itself follows the parent, and the second child stays out.
TEST_F(PaintTest, ParentsPaintBeforeChildrenAndNonClippingParentsRepaintThem) {
    struct Case {
        DWORD parentStyle;
        std::vector<int> expected;  // 0 parent, 1 first child, 2 second child
    } cases[] = {
        {WS_POPUP | WS_CAPTION, {0, 1, 2}},
        {WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, {0}},
    };
    for (const Case& c : cases) {
        HWND top = MakeTopLevel(300, 300, c.parentStyle);
        HWND windows[] = {top, MakeChild(top, 1, 0, 0, 50, 50), MakeChild(top, 2, 60, 0, 50, 50)};
        // Lets the first paints of the new windows happen, so that the cleared log receives only
        // those caused by the two invalidations.
        headless::Pump();
        MessageLog().clear();
        InvalidateRect(windows[1], nullptr, FALSE);  // a child first: still painted after its parent
        InvalidateRect(top, nullptr, FALSE);
        headless::Pump();
        std::vector<HWND> expected;
        for (int i : c.expected) expected.push_back(windows[i]);
        // The child invalidated below still owes its own paint, so the clipping case expects the
        // parent and then this child.
        if (c.parentStyle & WS_CLIPCHILDREN) expected.push_back(windows[1]);
        EXPECT_EQ(PaintedWindows(), expected) << std::hex << c.parentStyle;
    }
}

TEST_F(PaintTest, InvalidatingPartOfAParentRepaintsOnlyTheChildrenUnderIt) {
    HWND top = MakeTopLevel(300, 300);
    HWND left = MakeChild(top, 1, 0, 0, 50, 50);
    MakeChild(top, 2, 100, 0, 50, 50);
    headless::Pump();
    MessageLog().clear();
    // Covers 0 to 60 both ways. That reaches the left child at 0 to 50, but not the other, which
    // starts at x = 100.
    RECT part{0, 0, 60, 60};
    InvalidateRect(top, &part, FALSE);
    headless::Pump();
    EXPECT_EQ(PaintedWindows(), (std::vector<HWND>{top, left}));
}

TEST_F(PaintTest, HidingOrMovingAChildRepaintsWhatItUncovers) {
    HWND top = MakeTopLevel(300, 300, WS_POPUP);
    HWND child = MakeChild(top, 1, 10, 10, 50, 50);
    // The sibling covers 40 to 90 and the child 10 to 60, so they share the square from 40 to 60.
    // Uncovering that square is what makes the sibling repaint.
    HWND sibling = MakeChild(top, 2, 40, 40, 50, 50);
    headless::Pump();
    MessageLog().clear();
    ShowWindow(child, SW_HIDE);
    headless::Pump();
    EXPECT_EQ(PaintedWindows(), (std::vector<HWND>{top, sibling}));
    ShowWindow(child, SW_SHOW);
    headless::Pump();
    MessageLog().clear();
    // Both the old place and the new one need painting: the parent and sibling for what was
    // uncovered, the child at 200, 200.
    MoveWindow(child, 200, 200, 50, 50, TRUE);
    headless::Pump();
    EXPECT_EQ(PaintedWindows(), (std::vector<HWND>{top, child, sibling}));
    MessageLog().clear();
    MoveWindow(child, 100, 100, 50, 50, FALSE);
    headless::Pump();
    EXPECT_TRUE(PaintedWindows().empty()) << "no repaint when asked for none";
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceWindowAndChildren) {
    RegisterRecordingClass();
    // Created without WS_VISIBLE, so it is ShowWindow that makes it due for painting. No Pump
    // follows, which leaves UpdateWindow as the one to deliver the paints.
    HWND top = CreateWindowExA(0, "RecordingWnd", "", WS_POPUP, 0, 0, 100, 100, HWND(), HMENU(), HINSTANCE(),
                               nullptr);
    HWND child = MakeChild(top, 1, 0, 0, 10, 10);
    ShowWindow(top, SW_SHOW);
    MessageLog().clear();
    UpdateWindow(top);
    EXPECT_EQ(PaintedWindows(), (std::vector<HWND>{top, child}));
    MessageLog().clear();
    UpdateWindow(top);
    EXPECT_TRUE(PaintedWindows().empty()) << "nothing left to paint";
}

TEST_F(PaintTest, EraseFillsWithTheClassBackground) {
    struct Case {
        // A class background may be a system colour's index plus one in place of a real brush. The
        // added one keeps index 0 distinct from a null handle, which means no background.
        HBRUSH background;
        uint32_t expected;
    } cases[] = {
        {HBRUSH(uint32_t(COLOR_WINDOW + 1)), 0x00FFFFFF},
        {HBRUSH(), 0x00000000},  // no background: the new framebuffer's black stays
    };
    for (const Case& c : cases) {
        // Each case registers the class with a different background, so the host is restarted to
        // begin from a fresh state.
        host::Stop();
        host::StartHeadless();
        RegisterRecordingClass(c.background);
        HWND top = CreateWindowExA(0, "RecordingWnd", "", WS_POPUP, 0, 0, 40, 30, HWND(), HMENU(), HINSTANCE(),
                                   nullptr);
        ShowWindow(top, SW_SHOW);
        headless::Pump();
        EXPECT_EQ(Pixel(top, 0, 0), c.expected);
        // For a 40 by 30 window this is the last pixel, so together with 0, 0 it shows the erase
        // reached opposite corners.
        EXPECT_EQ(Pixel(top, 39, 29), c.expected);
    }
}

// The child covers x 50 to 79 and y 40 to 59. The grandchild starts at 50 + 20, 40 + 10 = 70, 50
// and would reach 99, 79, but its parent cuts it off after 79, 59.
TEST_F(PaintTest, AWindowContextIsTranslatedAndConfinedToItsClientArea) {
    HWND top = MakeTopLevel(200, 200, WS_POPUP);
    HWND child = MakeChild(top, 1, 50, 40, 30, 20);
    HWND grandchild = MakeChild(child, 2, 20, 10, 30, 30);  // sticks out of its parent
    headless::Pump();
    FillWindow(top, RGB(0, 0, 0));
    FillWindow(child, RGB(255, 0, 0));
    // Two opposite corners inside the child, then one pixel just beyond each of its four edges.
    struct Probe {
        int x, y;
        uint32_t expected;
    } probes[] = {
        {50, 40, kRed}, {79, 59, kRed}, {49, 40, 0}, {80, 40, 0}, {50, 39, 0}, {50, 60, 0},
    };
    for (const Probe& p : probes) EXPECT_EQ(Pixel(top, p.x, p.y), p.expected) << p.x << "," << p.y;
    FillWindow(grandchild, RGB(0, 0, 255));
    EXPECT_EQ(Pixel(top, 70, 50), 0x000000FFu);
    EXPECT_EQ(Pixel(top, 79, 59), 0x000000FFu);
    EXPECT_EQ(Pixel(top, 80, 59), 0u) << "a child does not paint outside its parent";
    EXPECT_EQ(Pixel(top, 79, 60), 0u);
}

TEST_F(PaintTest, HiddenChildrenDrawNothing) {
    HWND top = MakeTopLevel(100, 100, WS_POPUP);
    // The style is given without WS_VISIBLE, so the child exists and can hand out a context, but
    // is not on show.
    HWND hidden = MakeChild(top, 1, 0, 0, 50, 50, WS_CHILD);
    headless::Pump();
    FillWindow(top, RGB(0, 0, 0));
    FillWindow(hidden, RGB(255, 0, 0));
    EXPECT_EQ(Pixel(top, 10, 10), 0u);
}

TEST_F(PaintTest, BeginPaintIsClippedToTheInvalidArea) {
    HWND top = MakeTopLevel(100, 100, WS_POPUP);
    headless::Pump();
    FillWindow(top, RGB(0, 0, 0));
    // Installed after the first Pump, so its expectations meet only the paint caused by the
    // invalidation below.
    SetMessageHook([](HWND w, UINT m, WPARAM, LPARAM) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        EXPECT_EQ(ps.rcPaint.left, 10);
        EXPECT_EQ(ps.rcPaint.bottom, 30);
        // Deliberately the whole window: the fill itself asks for more than the invalid area, so
        // only the paint context can confine it.
        RECT all{0, 0, 100, 100};
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(w, &ps);
        return true;
    });
    RECT part{10, 20, 40, 30};
    InvalidateRect(top, &part, FALSE);
    headless::Pump();
    EXPECT_EQ(Pixel(top, 10, 20), kRed);
    EXPECT_EQ(Pixel(top, 39, 29), kRed);
    // Right and bottom edges are exclusive. For the part 10, 20, 40, 30 the last painted pixel is
    // 39, 29, and column 40 and row 30 stay black.
    EXPECT_EQ(Pixel(top, 40, 29), 0u);
    EXPECT_EQ(Pixel(top, 10, 30), 0u);
}

TEST_F(PaintTest, APaintThatIsIgnoredIsNotAskedForAgain) {
    HWND top = MakeTopLevel(100, 100);
    // Claims WM_PAINT without calling BeginPaint, so the handler does not validate the area
    // itself. One paint is expected all the same, where asking again would repeat the message.
    SetMessageHook([](HWND, UINT m, WPARAM, LPARAM) { return m == WM_PAINT; });
    MessageLog().clear();
    headless::Pump();
    EXPECT_EQ(PaintedWindows().size(), 1u);
    (void)top;
}

TEST_F(PaintTest, ContextsOfAWindowAreReleasedWithIt) {
    HWND top = MakeTopLevel(100, 100);
    // Counted relative to this, because other contexts may already be alive.
    int before = gdi::LiveObjects().contexts;
    HDC dc = GetDC(top);
    EXPECT_EQ(gdi::LiveObjects().contexts, before + 1);
    DestroyWindow(top);
    EXPECT_EQ(gdi::LiveObjects().contexts, before);
    // The handle is stale now: both releasing it and drawing through it must report failure.
    EXPECT_EQ(ReleaseDC(top, dc), 0);
    EXPECT_EQ(PatBlt(dc, 0, 0, 10, 10, PATCOPY), FALSE);
}

// Each row adds its rectangles in order to an empty list, then compares how many are kept and what
// they span. Edges are half-open, so 0 to 10 and 10 to 20 touch without sharing a pixel and stay
// apart.
TEST(DirtyRects, KeepsAShortListWithoutCoveredRectangles) {
    struct Case {
        const char* what;
        std::vector<RECT> added;
        size_t count;
        RECT bounds;  // union of what is kept
    } cases[] = {
        {"empty ignored", {{5, 5, 5, 9}}, 0, {}},
        {"inside dropped", {{0, 0, 100, 100}, {10, 10, 20, 20}}, 1, {0, 0, 100, 100}},
        {"covering replaces", {{10, 10, 20, 20}, {30, 30, 40, 40}, {0, 0, 100, 100}}, 1, {0, 0, 100, 100}},
        {"disjoint kept", {{0, 0, 10, 10}, {50, 50, 60, 60}}, 2, {0, 0, 60, 60}},
        {"overlapping merged", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 1, {0, 0, 15, 15}},
        {"a union reaching a third merges it too", {{0, 0, 10, 10}, {20, 0, 30, 10}, {8, 0, 22, 10}}, 1, {0, 0, 30, 10}},
        {"touching kept apart", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 2, {0, 0, 20, 10}},
    };
    for (const Case& c : cases) {
        win::DirtyRects d;
        for (const RECT& r : c.added) d.Add(r);
        EXPECT_EQ(d.Rects().size(), c.count) << c.what;
        RECT u{};
        bool first = true;
        for (const RECT& r : d.Rects()) {
            // The first rectangle is taken whole. Joining it to the zero rectangle would pull the
            // left and top to 0, so 10 to 20 would wrongly become 0 to 20.
            u = first ? r : RECT{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                                 std::max(u.bottom, r.bottom)};
            first = false;
        }
        EXPECT_EQ(u.left, c.bounds.left) << c.what;
        EXPECT_EQ(u.top, c.bounds.top) << c.what;
        EXPECT_EQ(u.right, c.bounds.right) << c.what;
        EXPECT_EQ(u.bottom, c.bounds.bottom) << c.what;
    }
}

// Each write of a window context reaches the window's list as its own rectangle.
TEST_F(PaintTest, AWindowContextReportsEachRectangleItWrites) {
    HWND top = MakeTopLevel(200, 150, WS_POPUP);
    headless::Pump();
    win::Window* w = win::Find(top);
    ASSERT_TRUE(w);
    // Drops what the first paint reported, so the list holds the two fills alone.
    w->dirty.Clear();
    HDC dc = GetDC(top);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const RECT a{5, 5, 25, 15}, b{100, 80, 120, 90};
    FillRect(dc, &a, brush);
    FillRect(dc, &b, brush);
    DeleteObject(brush);
    ReleaseDC(top, dc);
    // One rectangle around both would span x 5 to 120 and make most of the window count as
    // changed.
    ASSERT_EQ(w->dirty.Rects().size(), 2u);
    EXPECT_EQ(w->dirty.Rects()[0].left, 5);
    EXPECT_EQ(w->dirty.Rects()[1].right, 120);
}

// A copy into a window compares with what the last copy of the same rectangle left; whatever
// else changed the window's pixels in between must not leave them stale.
TEST_F(PaintTest, ACopyIntoAWindowRestoresWhatOtherWritesChangedSinceTheLast) {
    constexpr int kW = 100, kH = 80;
    const RECT whole{0, 0, kW, kH};
    struct Case {
        const char* what;
        // Runs between two identical copies. The lambdas capture nothing, so they convert to this
        // plain function pointer.
        void (*between)(HWND top, HDC window);
    } cases[] = {
        {"nothing", [](HWND, HDC) {}},
        {"a fill through the window's context", [](HWND, HDC window) {
             HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
             const RECT part{30, 40, 60, 50};
             FillRect(window, &part, blue);
             DeleteObject(blue);
         }},
        {"a copy of another picture overlapping it", [](HWND, HDC window) {
             HDC other = CreateCompatibleDC(window);
             HBITMAP bitmap = CreateCompatibleBitmap(window, kW, kH);
             HBITMAP old = SelectObject(other, bitmap);
             // Covers x 40 to 139 and y 30 to 109, so it overlaps the first copy, which ends at
             // 109, 89, and also reaches outside it.
             BitBlt(window, 40, 30, kW, kH, other, 0, 0, SRCCOPY);
             SelectObject(other, old);
             DeleteObject(bitmap);
             DeleteDC(other);
         }},
        {"the window's memory replaced", [](HWND top, HDC) {
             Surface& fb = *win::Find(top)->framebuffer;
             std::vector<uint32_t> display(size_t(fb.width) * size_t(fb.height));
             win::DrawIntoDisplayMemory(fb, display.data(), size_t(fb.width));
             // Must run before display goes out of scope, since until then the surface draws into
             // that vector. An unchanged address would not prove that the pixels are unchanged.
             win::DrawIntoOwnMemory(fb, false);  // black again, perhaps at the same address
         }},
    };
    for (const Case& c : cases) {
        HWND top = MakeTopLevel(200, 150, WS_POPUP);
        headless::Pump();
        HDC window = GetDC(top);
        HDC memory = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, kW, kH);
        HBITMAP old = SelectObject(memory, bitmap);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(memory, &whole, red);
        // The first copy, which the second one below is compared against.
        BitBlt(window, 10, 10, kW, kH, memory, 0, 0, SRCCOPY);
        c.between(top, window);
        win::Window* w = win::Find(top);
        // From here the list shows only what the second copy reports.
        w->dirty.Clear();
        BitBlt(window, 10, 10, kW, kH, memory, 0, 0, SRCCOPY);
        for (int y = 10; y < 10 + kH; ++y) {
            for (int x = 10; x < 10 + kW; ++x) ASSERT_EQ(Pixel(top, x, y), kRed) << c.what << " at " << x << ", " << y;
        }
        if (std::string(c.what) == "nothing") {
            EXPECT_TRUE(w->dirty.Rects().empty()) << "an unchanged copy reports nothing";
        }
        DeleteObject(red);
        // The bitmap is taken out of the context before it is deleted, as GDI does not delete a
        // bitmap that is still selected. The red brush was only passed to FillRect, so it needs no
        // such step.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(top, window);
        DestroyWindow(top);
    }
}

TEST(FramebufferMemory, GivingUpAndTakingBackTheOwnBufferKeepsThePicture) {
    for (bool keep : {true, false}) {
        Surface fb{3, 2, {1, 2, 3, 4, 5, 6}};
        std::vector<uint32_t> display(4 * 2, 0);  // rows of 4, as a display pitch may be
        win::DrawIntoDisplayMemory(fb, display.data(), 4);
        // Each row of 3 pixels is followed by one word of padding, which the copy must leave at 0.
        EXPECT_EQ(display, (std::vector<uint32_t>{1, 2, 3, 0, 4, 5, 6, 0}));
        EXPECT_EQ(fb.pixels.capacity(), 0u) << "no spare buffer";
        // Index 5 is row 1, column 1 with rows of 4. In the surface's own rows of 3 that is index
        // 4, where 5 stood, so finding 99 there shows the picture was read back from the display.
        display[5] = 99;
        win::DrawIntoOwnMemory(fb, keep);
        EXPECT_EQ(fb.external, nullptr);
        const PixelBuffer expected = keep ? PixelBuffer{1, 2, 3, 4, 99, 6} : PixelBuffer(6, 0);
        EXPECT_EQ(fb.pixels, expected) << (keep ? "kept" : "black");
    }
}

TEST(DirtyRects, JoinsTheClosestPairWhenFull) {
    win::DirtyRects d;
    // Fills the list exactly. The rectangles lie 90 apart, so none of them merge on the way.
    for (int i = 0; i < int(win::DirtyRects::kMaxRects); ++i) d.Add(RECT{i * 100, 0, i * 100 + 10, 10});
    d.Add(RECT{12, 0, 20, 10});  // next to the first one
    // One more than the limit was added, so two must have been joined. The new one lies 2 from the
    // first and 80 from the second, which makes 0 to 20 the closest union.
    ASSERT_EQ(d.Rects().size(), win::DirtyRects::kMaxRects);
    bool joined = false;
    for (const RECT& r : d.Rects()) joined = joined || (r.left == 0 && r.right == 20);
    EXPECT_TRUE(joined);
}

}  // namespace
