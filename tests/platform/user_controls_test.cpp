// The controls, driven by mouse and keyboard at their real coordinates.
#include <gtest/gtest.h>

#include "platform/user/window_system.h"
#include "support/headless.h"
#include "support/pixels.h"

namespace {

// The tests pass this number as the child id and expect it back in the low word of WM_COMMAND's
// wParam, so a click can be traced to the button that raised it.
constexpr int kButtonId = 10110;
constexpr int kBarId = 10020;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kDarkShadow = 0x00696969;

// Fixture for one control inside a frameless 400 x 400 parent. Tests aim the mouse and read pixels
// in the same coordinates they gave Control, so a button placed at (10, 10) has its corner pixel
// at Pixel(10, 10).
class ControlsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        top = MakeTopLevel(400, 400, WS_POPUP);
    }

    // Creates a child of top that stays hidden unless the style includes WS_VISIBLE. For a child
    // window the HMENU argument carries the control id. Pumping before the log is cleared finishes
    // the first paint and drops creation messages, so a test's log starts with what its own input
    // causes.
    HWND Control(const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
        HWND c = CreateWindowExA(0, cls, text, WS_CHILD | style, x, y, w, h, top, HMENU(uint32_t(id)), HINSTANCE(),
                                 nullptr);
        headless::Pump();
        MessageLog().clear();
        return c;
    }

    std::vector<RecordedMessage> Commands() { return Recorded({WM_COMMAND}); }

    // Scroll codes (and positions for the thumb codes) that reached the parent.
    std::vector<std::pair<int, int>> Scrolls() {
        std::vector<std::pair<int, int>> out;
        // The position travels in the upper 16 bits of wParam. The int16_t cast keeps its sign, so
        // 0xFFFF would read as -1 and not as 65535.
        for (const RecordedMessage& m : Recorded({WM_VSCROLL})) out.emplace_back(LOWORD(m.wParam), int16_t(HIWORD(m.wParam)));
        return out;
    }

    // Reads what is painted now and does not pump. After a direct call such as SetFocus or
    // SetWindowTextA the tests pump first, otherwise they would see the old picture.
    uint32_t Pixel(int x, int y) { return headless::Framebuffer(top).Row(y)[x]; }

    int Ink(RECT r) { return InkCount(headless::Framebuffer(top), r); }

    HWND top;
};

using Pairs = std::vector<std::pair<int, int>>;

// ---- push button ----

TEST_F(ControlsTest, ButtonClicksOnReleaseInsideOnly) {
    // The button covers x 0..104 and y 10..37. Its right and bottom edges are exclusive, so (105,
    // 15) is the first pixel outside and (104, 37) is the last one inside.
    struct Case {
        const char* what;
        std::vector<POINT> moves;  // while the button is held, after pressing at (20, 15)
        POINT release;
        size_t clicks;
    } cases[] = {
        {"click", {}, {20, 15}, 1},
        {"moved out and released outside", {{200, 200}}, {200, 200}, 0},
        {"moved out, back in, released", {{200, 200}, {30, 20}}, {30, 20}, 1},
        {"released on the very edge outside", {}, {105, 15}, 0},
        {"released on the last pixel inside", {}, {104, 37}, 1},
    };
    for (const Case& c : cases) {
        HWND button = Control("BUTTON", "Start", WS_VISIBLE, kButtonId, 0, 10, 105, 28);
        headless::MouseDown(top, 20, 15);
        // Capture has to last from press to release. Without it the move to (200, 200) would go to
        // the parent and the button could not tell that the mouse had left.
        EXPECT_EQ(GetCapture(), button) << c.what;
        for (POINT p : c.moves) headless::MouseMove(top, p.x, p.y);
        headless::MouseUp(top, c.release.x, c.release.y);
        EXPECT_EQ(GetCapture(), HWND()) << c.what;
        auto commands = Commands();
        // Must be an ASSERT, because commands[0] is read below and a missing click would leave the
        // vector empty.
        ASSERT_EQ(commands.size(), c.clicks) << c.what;
        if (c.clicks) {
            EXPECT_EQ(commands[0].window, top);
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(kButtonId, BN_CLICKED)) << c.what;
            EXPECT_EQ(commands[0].lParam, LPARAM(button.value)) << c.what;
        }
        // The next case creates another button with the same rectangle and id, so this one has to
        // go first.
        DestroyWindow(button);
    }
}

// The host lost sight of the held mouse button: the press ends without a click.
TEST_F(ControlsTest, AButtonPressCancelledByTheHostNeitherClicksNorStaysSunken) {
    HWND button = Control("BUTTON", "Go", WS_VISIBLE, kButtonId, 10, 10, 100, 30);
    headless::MouseDown(top, 50, 20);
    // Establishes that the button really is down. If it were never sunken, the check for a raised
    // corner after the cancel would prove nothing.
    ASSERT_EQ(Pixel(11, 11), kDarkShadow);
    win::CancelMouseTracking();
    headless::Pump();
    EXPECT_EQ(GetCapture(), HWND());
    EXPECT_EQ(Pixel(11, 11), kWhite) << "raised again";
    // The late release arrives after the press was already cancelled, so it must not complete a
    // click, even though it falls inside the button.
    headless::MouseUp(top, 50, 20);
    EXPECT_TRUE(Commands().empty());
    headless::Click(top, 50, 20);
    EXPECT_EQ(Commands().size(), 1u) << "the next click acts as usual";
    DestroyWindow(button);
}

TEST_F(ControlsTest, ButtonLooksSunkenOnlyWhileHeldInside) {
    Control("BUTTON", "Go", WS_VISIBLE, kButtonId, 10, 10, 100, 30);
    // (11, 11) is the inner ring's corner: light when raised, dark when sunken.
    EXPECT_EQ(Pixel(10, 10), kWhite);
    headless::MouseDown(top, 50, 20);
    EXPECT_EQ(Pixel(11, 11), kDarkShadow);
    // The pointer is far outside but the button is still held, so only the look changes. Moving
    // back in sinks it again, because the press itself has not ended.
    headless::MouseMove(top, 300, 300);
    EXPECT_EQ(Pixel(11, 11), kWhite);
    headless::MouseMove(top, 50, 20);
    EXPECT_EQ(Pixel(11, 11), kDarkShadow);
    headless::MouseUp(top, 50, 20);
    EXPECT_EQ(Pixel(11, 11), kWhite);
}

TEST_F(ControlsTest, ButtonTakesFocusAndShowsAFocusMark) {
    // The caption is empty so that the focus mark is the only thing that can add ink inside the
    // button.
    HWND button = Control("BUTTON", "", WS_VISIBLE, kButtonId, 10, 10, 100, 30);
    // Three pixels in from each side of the 100 x 30 button, which keeps the edge rings out of the
    // count.
    RECT inner{13, 13, 107, 37};
    int before = Ink(inner);
    headless::Click(top, 50, 20);
    EXPECT_EQ(GetFocus(), button);
    EXPECT_GT(Ink(inner), before) << "dotted focus mark";
    SetFocus(top);
    headless::Pump();
    EXPECT_EQ(Ink(inner), before);
}

TEST_F(ControlsTest, HiddenButtonsNeitherDrawNorReact) {
    Control("BUTTON", "Settings", 0, 10130, 10, 10, 100, 30);
    // Sampled outside the button's rectangle, to compare with the corner where a ring would be and
    // with the middle where the caption would be.
    uint32_t ground = Pixel(5, 5);
    EXPECT_EQ(Pixel(10, 10), ground);
    EXPECT_EQ(Pixel(60, 25), ground);
    headless::Click(top, 50, 20);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Recorded({WM_LBUTTONDOWN}).size(), 1u) << "the click reaches the window beneath";
}

TEST_F(ControlsTest, SettingTheTextRepaintsTheCaption) {
    HWND button = Control("BUTTON", "Start", WS_VISIBLE, kButtonId, 10, 10, 105, 28);
    RECT inner{13, 13, 112, 35};
    int withText = Ink(inner);
    EXPECT_GT(withText, 0);
    SetWindowTextA(button, "");
    headless::Pump();
    // Zero ink means the old caption was erased and not merely left unpainted. The next caption
    // must then bring ink back.
    EXPECT_EQ(Ink(inner), 0);
    SetWindowTextA(button, "Stop");
    headless::Pump();
    EXPECT_GT(Ink(inner), 0);
    char text[8];
    GetWindowTextA(button, text, sizeof text);
    EXPECT_STREQ(text, "Stop");
}

TEST_F(ControlsTest, DisabledButtonsIgnoreTheMouse) {
    HWND button = Control("BUTTON", "Go", WS_VISIBLE, kButtonId, 10, 10, 100, 30);
    EnableWindow(button, FALSE);
    headless::Click(top, 50, 20);
    EXPECT_TRUE(Commands().empty());
    // The same click on the same button works once it is enabled, which shows that the earlier
    // silence came from the disabled state and not from a missed coordinate.
    EnableWindow(button, TRUE);
    headless::Click(top, 50, 20);
    EXPECT_EQ(Commands().size(), 1u);
}

// The hook destroys the button while the parent is being told of its click. The control's own
// click handling must therefore not depend on the window still existing, and the capture must not
// stay with a dead handle.
TEST_F(ControlsTest, AButtonDestroyedByItsOwnClickIsSafe) {
    HWND button = Control("BUTTON", "Go", WS_VISIBLE, kButtonId, 10, 10, 100, 30);
    SetMessageHook([&](HWND, UINT m, WPARAM, LPARAM) {
        if (m == WM_COMMAND) DestroyWindow(button);
        return false;
    });
    headless::Click(top, 50, 20);
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(GetCapture(), HWND());
}

// ---- scroll bar ----
// A 20 x 200 bar at (100, 50), range 0..200: the bar is the right 17 pixels (x 103..119),
// arrows 17 high (y 50..66 and 233..249), the 17-pixel thumb travels 149 pixels.

class ScrollBarTest : public ControlsTest {
protected:
    // The range is set before the position because positions are clamped to the current range.
    // Pumping and clearing the log again leaves a painted bar at 100 with no setup messages
    // recorded.
    void SetUp() override {
        ControlsTest::SetUp();
        bar = Control("SCROLLBAR", "", WS_VISIBLE | SBS_VERT | SBS_RIGHTALIGN, kBarId, 100, 50, 20, 200);
        SetScrollRange(bar, SB_CTL, 0, 200, FALSE);
        SetScrollPos(bar, SB_CTL, 100, TRUE);
        headless::Pump();
        MessageLog().clear();
    }

    // Mirrors the control's layout: the bar's top, one arrow, then the share of the 149 pixels of
    // travel. Travel is 200 less two arrows and the thumb, 17 each. At position 100 this is 67 +
    // 14900 / 200 = 141, with 74.5 cut to 74. Multiplying first matters, since 100 / 200 is 0 in
    // integers.
    int ThumbTop() { return 50 + 17 + GetScrollPos(bar, SB_CTL) * 149 / 200; }

    HWND bar;
};

TEST_F(ScrollBarTest, ClicksOnEachPartSendTheirCodeThenEndScroll) {
    // The thumb covers y 141..157 at position 100, so y 80 lies in the shaft above it and y 220 in
    // the shaft below. Nothing here answers the scroll codes, so the thumb stays put and the
    // coordinates hold for every case.
    struct Case {
        const char* what;
        int x, y;
        Pairs expected;
    } cases[] = {
        {"up arrow", 110, 55, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {"down arrow", 110, 245, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {"shaft above the thumb", 110, 80, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {"shaft below the thumb", 110, 220, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {"left of the bar, not part of it", 101, 55, {}},
    };
    for (const Case& c : cases) {
        MessageLog().clear();
        headless::Click(top, c.x, c.y);
        EXPECT_EQ(Scrolls(), c.expected) << c.what;
        for (const RecordedMessage& m : Recorded({WM_VSCROLL})) EXPECT_EQ(m.lParam, LPARAM(bar.value));
    }
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100) << "the thumb moves only when told";
}

TEST_F(ScrollBarTest, TheRestOfTheRectangleIsNotPainted) {
    // A pixel of the parent left of the control. The control's rectangle starts at x 100 but the
    // bar only at 103, so columns 100 to 102 must still show this colour.
    uint32_t ground = Pixel(50, 50);
    EXPECT_EQ(Pixel(100, 100), ground);
    EXPECT_EQ(Pixel(102, 100), ground);
    EXPECT_NE(Pixel(103, 100), ground) << "the shaft";
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsAfterADelayWhileOverIt) {
    // The parent moves the thumb as a program does, so the repeats can be seen to follow.
    SetMessageHook([&](HWND, UINT m, WPARAM w, LPARAM) {
        if (m == WM_VSCROLL && LOWORD(w) == SB_LINEDOWN) SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 1, TRUE);
        return false;
    });
    // The press sends the first code at once. The second comes at 300 ms, and 600 ms more at one
    // per 60 ms adds ten, which makes 12.
    headless::MouseDown(top, 110, 245);
    EXPECT_EQ(Scrolls().size(), 1u);
    headless::Run(299);
    EXPECT_EQ(Scrolls().size(), 1u) << "no repeat before 300 ms";
    headless::Run(1);
    EXPECT_EQ(Scrolls().size(), 2u);
    headless::Run(600);
    EXPECT_EQ(Scrolls().size(), 12u) << "then every 60 ms";
    headless::MouseMove(top, 300, 300);
    headless::Run(600);
    EXPECT_EQ(Scrolls().size(), 12u) << "no repeat while the mouse is off the arrow";
    // Coming back onto the arrow resumes the repeats without a new press, so one interval brings
    // the count to 13. The release then adds SB_ENDSCROLL as the 14th.
    headless::MouseMove(top, 110, 245);
    headless::Run(60);
    EXPECT_EQ(Scrolls().size(), 13u);
    headless::MouseUp(top, 110, 245);
    EXPECT_EQ(Scrolls().back(), std::make_pair(SB_ENDSCROLL, 0));
    headless::Run(600);
    EXPECT_EQ(Scrolls().size(), 14u) << "nothing after the release";
}

TEST_F(ScrollBarTest, ShaftRepeatsStopWhenTheThumbReachesTheMouse) {
    // Plays the program's part by moving the thumb 10 positions per page. From 100 it goes down to
    // 30, where the thumb's top is 67 + 22 = 89 and its 17 pixels cover y 90. At 40 the top is
    // still 96, below the mouse.
    SetMessageHook([&](HWND, UINT m, WPARAM w, LPARAM) {
        if (m == WM_VSCROLL && LOWORD(w) == SB_PAGEUP) SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) - 10, TRUE);
        return false;
    });
    int mouseY = 90;  // 23 pixels below the shaft's top: positions below about 31 put the thumb under it
    headless::MouseDown(top, 110, mouseY);
    // Far longer than the seven pages need. If paging went on, the position would run down to 0
    // and the thumb would cover y 67..83, above the mouse, so the second check below would fail.
    headless::Run(3000);
    int pos = GetScrollPos(bar, SB_CTL);
    EXPECT_LE(ThumbTop(), mouseY);
    EXPECT_GT(ThumbTop() + 17, mouseY) << "the thumb stopped under the mouse at " << pos;
    headless::MouseUp(top, 110, mouseY);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenReportsTheFinalPosition) {
    // Holds the thumb five pixels below its top edge. That offset is kept during the drag, so the
    // thumb's top is the mouse's y less 5.
    int grab = ThumbTop() + 5;
    headless::MouseDown(top, 110, grab);
    EXPECT_TRUE(Scrolls().empty());
    headless::MouseMove(top, 110, grab + 15);  // 15 of 149 pixels: about 20 positions from 74 px
    headless::MouseMove(top, 111, grab + 30);
    Pairs tracking = Scrolls();
    ASSERT_EQ(tracking.size(), 2u);
    // The thumb's offset in the shaft becomes 74 + 15 = 89 pixels, and 89 * 200 / 149 = 119.5
    // gives 119 because the exact value is 119.46. The next move gives 104 * 200 / 149 = 139.6,
    // which is reported as 140, so positions are rounded to the nearest and not cut off.
    EXPECT_EQ(tracking[0], std::make_pair(SB_THUMBTRACK, 119));
    EXPECT_EQ(tracking[1], std::make_pair(SB_THUMBTRACK, 140));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100) << "the position moves only when told";
    // Row 171 is the dragged thumb's new top edge, 30 pixels below the old one at 141, which must
    // now show shaft. The painted thumb and the stored position differ while the drag lasts.
    EXPECT_EQ(Pixel(110, grab + 30 - 5), kWhite) << "the thumb follows the mouse";
    EXPECT_NE(Pixel(110, grab - 5), kWhite);
    headless::MouseUp(top, 111, grab + 30);
    Pairs all = Scrolls();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2], std::make_pair(SB_THUMBPOSITION, 140));
    EXPECT_EQ(all[3].first, SB_ENDSCROLL);
}

// The host lost sight of the held mouse button: whatever part was held stops acting, and a
// later bare move or release does nothing.
TEST_F(ScrollBarTest, APressCancelledByTheHostStopsEveryPart) {
    struct Case {
        const char* what;
        int y;
        Pairs untilCancel;
    } cases[] = {
        {"down arrow", 245, {{SB_LINEDOWN, 0}}},
        {"shaft below the thumb", 220, {{SB_PAGEDOWN, 0}}},
        {"thumb", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageLog().clear();
        // A zero in the table stands for a point on the thumb, computed from the current position.
        const int y = c.y ? c.y : ThumbTop() + 5;
        headless::MouseDown(top, 110, y);
        EXPECT_EQ(Scrolls(), c.untilCancel);
        win::CancelMouseTracking();
        headless::Pump();
        Pairs cancelled = c.untilCancel;
        // Cancelling ends the scroll exactly once. The log must then stay the same through the
        // waiting, the move and the release.
        cancelled.emplace_back(SB_ENDSCROLL, 0);
        EXPECT_EQ(Scrolls(), cancelled);
        // Well past the 300 ms delay, so a repeat timer left running would show up in the log.
        headless::Run(1000);
        headless::MouseMove(top, 110, y + 40);
        headless::MouseUp(top, 110, y + 40);
        EXPECT_EQ(Scrolls(), cancelled) << "no repeat, no tracking, no final position";
        EXPECT_EQ(GetCapture(), HWND());
    }
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
}

TEST_F(ScrollBarTest, DraggedThumbStaysWithinTheShaft) {
    int grab = ThumbTop() + 5;
    headless::MouseDown(top, 110, grab);
    // Both moves go far beyond the bar's ends. The thumb stops at the shaft's ends, so the reports
    // are exactly 0 and 200, and the release repeats the last one before SB_ENDSCROLL.
    headless::MouseMove(top, 110, -500);
    headless::MouseMove(top, 110, 5000);
    headless::MouseUp(top, 110, 5000);
    Pairs all = Scrolls();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], std::make_pair(SB_THUMBTRACK, 0));
    EXPECT_EQ(all[1], std::make_pair(SB_THUMBTRACK, 200));
    EXPECT_EQ(all[2], std::make_pair(SB_THUMBPOSITION, 200));
}

TEST_F(ScrollBarTest, KeysWhenFocused) {
    headless::Click(top, 110, 55);
    EXPECT_EQ(GetFocus(), bar) << "clicking gives the bar the focus";
    struct Case {
        WORD key;
        int code;
    } cases[] = {{VK_UP, SB_LINEUP},     {VK_DOWN, SB_LINEDOWN}, {VK_PRIOR, SB_PAGEUP},
                 {VK_NEXT, SB_PAGEDOWN}, {VK_HOME, SB_TOP},      {VK_END, SB_BOTTOM}};
    for (const Case& c : cases) {
        MessageLog().clear();
        // The key is given to the top-level window but acts on the bar, because keyboard input
        // goes to the window with the focus. The click above is what put it there.
        headless::Key(top, c.key);
        EXPECT_EQ(Scrolls(), (Pairs{{c.code, 0}, {SB_ENDSCROLL, 0}})) << c.key;
    }
    MessageLog().clear();
    headless::Key(top, 'A', 0, 'a');
    EXPECT_TRUE(Scrolls().empty());
}

TEST_F(ScrollBarTest, WheelScrollsThreeLinesPerNotch) {
    headless::Wheel(top, 110, 150, 1);
    EXPECT_EQ(Scrolls(), (Pairs{{SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));
    MessageLog().clear();
    // Two notches down make six line codes, and one SB_ENDSCROLL closes the whole turn, hence
    // seven entries with the last SB_LINEDOWN at index 5.
    headless::Wheel(top, 110, 150, -2);
    Pairs down = Scrolls();
    ASSERT_EQ(down.size(), 7u);
    EXPECT_EQ(down[5], std::make_pair(SB_LINEDOWN, 0));
    MessageLog().clear();
    headless::Wheel(top, 300, 300, 1);
    EXPECT_TRUE(Scrolls().empty()) << "the wheel elsewhere does not reach the bar";
}

TEST_F(ScrollBarTest, PositionsAreClampedToTheRange) {
    // The extreme integers check that clamping happens before any arithmetic that could overflow.
    struct Case {
        int set, expected;
    } cases[] = {{-5, 0}, {0, 0}, {200, 200}, {201, 200}, {INT32_MIN, 0}, {INT32_MAX, 200}};
    for (const Case& c : cases) {
        SetScrollPos(bar, SB_CTL, c.set, TRUE);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.expected) << c.set;
    }
    // The previous position is 200, left by the table's last row, where INT32_MAX was clamped.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 50, FALSE), 200) << "returns the previous position";
    SetScrollRange(bar, SB_CTL, 0, 20, FALSE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20) << "a narrower range clamps the position";
    // The bar's position belongs to SB_CTL alone. Asking the same window for SB_VERT gives 0 and
    // not the 20 just checked.
    EXPECT_EQ(GetScrollPos(bar, SB_VERT), 0);
    EXPECT_EQ(SetScrollPos(top, SB_CTL, 5, TRUE), 0) << "not a scroll bar";
}

TEST_F(ScrollBarTest, TheThumbIsPlacedFromRangeAndPosition) {
    struct Case {
        int pos;
        // The shaft starts at 50 + 17 = 67. At 200 the thumb's top is 216 and its last row 232,
        // right against the down arrow at 233.
        int thumbTop;
    } cases[] = {{0, 67}, {100, 67 + 74}, {200, 67 + 149}};
    for (const Case& c : cases) {
        SetScrollPos(bar, SB_CTL, c.pos, TRUE);
        headless::Pump();
        // The thumb's top edge is the raised face's white ring; the shaft above it is not white.
        EXPECT_EQ(Pixel(110, c.thumbTop), kWhite) << c.pos;
        // At position 0 the row above the thumb belongs to the up arrow and not to the shaft, so
        // its colour says nothing here.
        if (c.pos > 0) {
            EXPECT_NE(Pixel(110, c.thumbTop - 1), kWhite) << c.pos;
        }
    }
}

TEST_F(ScrollBarTest, FocusIsMarkedOnTheThumb) {
    RECT thumb{105, ThumbTop() + 2, 117, ThumbTop() + 15};  // inside the raised rings
    int before = Ink(thumb);
    SetFocus(bar);
    headless::Pump();
    EXPECT_GT(Ink(thumb), before);
    SetFocus(top);
    headless::Pump();
    EXPECT_EQ(Ink(thumb), before);
}

TEST_F(ScrollBarTest, AnEmptyRangeHasNoThumbAndNoPages) {
    // With equal ends the position is clamped from 100 to 0 and there is nowhere to scroll. A
    // click in the shaft must send no code at all, not even SB_ENDSCROLL.
    SetScrollRange(bar, SB_CTL, 0, 0, TRUE);
    headless::Pump();
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    headless::Click(top, 110, 150);
    EXPECT_TRUE(Scrolls().empty());
    EXPECT_EQ(Ink(RECT{104, 68, 118, 232}), 0) << "a plain shaft";
}

// ---- static ----

TEST_F(ControlsTest, StaticsShowTheirTextAndHiddenOnesDrawNothing) {
    HWND shown = Control("STATIC", "4564", WS_VISIBLE | SS_SUNKEN | SS_CENTER, 10012, 10, 10, 95, 18);
    HWND hidden = Control("STATIC", "4564", SS_SUNKEN | SS_CENTER, 10022, 10, 40, 95, 18);
    // One pixel in from each side, so the sunken frame is left out and only the text can count as
    // ink.
    RECT inside{11, 11, 104, 27};
    EXPECT_GT(Ink(inside), 0);
    EXPECT_EQ(Pixel(10, 10), 0x00A0A0A0u) << "sunken frame: dark top-left";
    EXPECT_EQ(Pixel(104, 27), kWhite) << "light bottom-right";
    EXPECT_EQ(Ink(RECT{10, 40, 105, 58}), 0);
    // A hidden control still stores its text and returns it, although it draws nothing.
    SetWindowTextA(hidden, "5. kts/sec");
    char text[16];
    GetWindowTextA(hidden, text, sizeof text);
    EXPECT_STREQ(text, "5. kts/sec");
    SetWindowTextA(shown, "");
    headless::Pump();
    EXPECT_EQ(Ink(inside), 0);
}

TEST_F(ControlsTest, CentredAndLeftTextSitWhereTheyShould) {
    Control("STATIC", "ab", WS_VISIBLE | SS_LEFT, 1, 0, 100, 200, 20);
    Control("STATIC", "ab", WS_VISIBLE | SS_CENTER, 2, 0, 130, 200, 20);
    // Scans column by column and returns the first x with a pixel unlike the corner at (0, top),
    // which serves as the background, or -1 if there is none. The parameter top hides the
    // fixture's window of that name only inside the lambda; Pixel still reads from the window.
    auto leftmostInk = [&](int top, int bottom) {
        for (int x = 0; x < 200; ++x) {
            for (int y = top; y < bottom; ++y) {
                if (Pixel(x, y) != Pixel(0, top)) return x;
            }
        }
        return -1;
    };
    int left = leftmostInk(100, 120);
    int centred = leftmostInk(130, 150);
    // Rules out the -1 for no ink, which would otherwise pass the next check.
    EXPECT_GE(left, 0);
    EXPECT_LT(left, 4);
    // Text centred in 200 pixels has its middle near 100, so its left edge must lie a little
    // before that. The lower bound also fails on -1.
    EXPECT_GT(centred, 80);
    EXPECT_LT(centred, 100);
}

}  // namespace
