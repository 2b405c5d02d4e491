// The keyboard in a window that is not a dialog: Tab and Shift+Tab through the tab stops,
// Space and Enter on a focused button, and the child order that SetWindowPos changes.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/pixels.h"

namespace {

// Sends keys to a plain popup and judges the result by three routes: GetFocus for navigation,
// recorded WM_COMMAND messages for clicks, and framebuffer pixels for the pressed look and the
// focus mark. The fixture makes a fresh window for each test and fills it with button and scroll
// bar controls, emptying the message log after each one. Creation order is the starting tab order,
// so the SetWindowPos tests can read a changed child order back by walking it with Tab.
constexpr uint32_t kDarkShadow = 0x00696969;
constexpr int kClicked = 10110;

class KeyboardNavigationTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        top = MakeTopLevel(400, 400, WS_POPUP);
    }

    // Adds the control behind the existing children of top and lets it paint before the test goes
    // on. The log is emptied on each call, so controls have to be created before the actions whose
    // messages a test counts.
    HWND Control(const char* cls, DWORD style, int id, int x, int y, int w = 100, int h = 30) {
        // For a child window the menu argument carries the control id, which GetDlgCtrlID later
        // returns.
        HWND c = CreateWindowExA(0, cls, "Go", WS_CHILD | style, x, y, w, h, top, HMENU(uint32_t(id)), HINSTANCE(),
                                 nullptr);
        headless::Pump();
        MessageLog().clear();
        return c;
    }

    void Tab(bool shift) { headless::Key(top, VK_TAB, shift ? headless::kShift : 0, '\t'); }

    // Counts each WM_COMMAND since the log was last cleared, whatever its id, so a click on the
    // wrong button would show up too.
    size_t Clicks() { return Recorded({WM_COMMAND}).size(); }
    uint32_t Pixel(int x, int y) { return headless::Framebuffer(top).Row(y)[x]; }

    int Ink(RECT r) { return InkCount(headless::Framebuffer(top), r); }

    // Parent of the controls and the window the keys are addressed to. As a popup without caption
    // its client area starts at its corner, so control positions serve as framebuffer coordinates.
    HWND top;
};

constexpr DWORD kStop = WS_VISIBLE | WS_TABSTOP;

TEST_F(KeyboardNavigationTest, TabAndShiftTabVisitTheVisibleEnabledTabStopsInChildOrder) {
    HWND first = Control("BUTTON", kStop, 1, 10, 10);
    Control("BUTTON", WS_TABSTOP, 2, 10, 50);  // hidden
    HWND bar = Control("SCROLLBAR", kStop | SBS_VERT, 3, 150, 10, 17, 200);
    HWND disabled = Control("BUTTON", kStop, 4, 10, 90);
    EnableWindow(disabled, FALSE);
    HWND noStop = Control("BUTTON", WS_VISIBLE, 5, 10, 130);
    HWND last = Control("BUTTON", kStop, 6, 10, 170);
    // The stops form the ring 1, 3, 6. From id 5, which is no stop, the search starts over at 1
    // and does not go on to 6, although 6 is the next stop in child order.
    const struct {
        const char* what;
        HWND from;
        bool shift;
        HWND to;
    } cases[] = {
        {"Tab from the window itself reaches the first", top, false, first},
        {"Shift+Tab from the window itself reaches the last", top, true, last},
        {"Tab from a button passes the hidden one", first, false, bar},
        {"Tab from a scroll bar passes the disabled and the unmarked ones", bar, false, last},
        {"Tab from the last wraps to the first", last, false, first},
        {"Shift+Tab from the first wraps to the last", first, true, last},
        {"Shift+Tab steps back", last, true, bar},
        {"Tab from a control that is no tab stop reaches the first", noStop, false, first},
    };
    for (const auto& c : cases) {
        // Each case sets its own starting focus, so none depends on where the previous one ended.
        SetFocus(c.from);
        Tab(c.shift);
        EXPECT_EQ(GetFocus(), c.to) << c.what;
    }
}

TEST_F(KeyboardNavigationTest, TabWithoutTabStopsLeavesTheFocus) {
    HWND button = Control("BUTTON", WS_VISIBLE, 1, 10, 10);
    SetFocus(button);
    Tab(false);
    EXPECT_EQ(GetFocus(), button);
}

TEST_F(KeyboardNavigationTest, TheFocusMarkMovesWithTab) {
    Control("BUTTON", kStop, 1, 10, 10);
    Control("SCROLLBAR", kStop | SBS_VERT, 3, 150, 10, 17, 200);
    // The button covers 10 to 110 by 10 to 40. Three pixels less on each side leave its edges out
    // of the count, so a change there is not mistaken for the dotted rectangle.
    const RECT buttonInside{13, 13, 107, 37};
    const RECT thumbInside{152, 29, 164, 42};  // the thumb at the top of the shaft, inside its rings
    // Counts from before either control is tabbed to. Only differences are tested, since the
    // caption lies inside the measured area as well.
    const int buttonBefore = Ink(buttonInside), thumbBefore = Ink(thumbInside);
    Tab(false);
    EXPECT_GT(Ink(buttonInside), buttonBefore) << "the button's dotted rectangle";
    EXPECT_EQ(Ink(thumbInside), thumbBefore);
    Tab(false);
    // An exact return to the first count shows that the old mark is wiped when the focus leaves.
    EXPECT_EQ(Ink(buttonInside), buttonBefore);
    EXPECT_GT(Ink(thumbInside), thumbBefore) << "the dotted square on the thumb";
}

// What a person does with the keyboard on the focused button, and the clicks it gives.
TEST_F(KeyboardNavigationTest, SpaceAndEnterPressTheFocusedButton) {
    // Enter clicks on the press, as its single case sends no release, while Space clicks on the
    // release. The lambdas capture nothing, so they convert to plain function pointers and get the
    // windows as arguments.
    const struct {
        const char* what;
        void (*keys)(HWND top, HWND other);
        size_t clicks;
    } cases[] = {
        {"Space down and up", [](HWND t, HWND) { headless::Key(t, VK_SPACE, 0, ' '); }, 1},
        {"Enter", [](HWND t, HWND) { headless::KeyDown(t, VK_RETURN, 0, '\r'); }, 1},
        {"Enter twice",
         [](HWND t, HWND) {
             headless::Key(t, VK_RETURN, 0, '\r');
             headless::Key(t, VK_RETURN, 0, '\r');
         },
         2},
        {"Space down, Tab away, Space up",
         [](HWND t, HWND) {
             headless::KeyDown(t, VK_SPACE, 0, ' ');
             // Tab moves the focus while Space is down, so the release reaches the other button,
             // which saw no press. Neither may click.
             headless::Key(t, VK_TAB, 0, '\t');
             headless::KeyUp(t, VK_SPACE);
         },
         0},
        {"Space down, focus taken and given back, Space up",
         [](HWND t, HWND other) {
             HWND button = GetFocus();
             headless::KeyDown(t, VK_SPACE, 0, ' ');
             SetFocus(other);
             // Getting the focus back does not revive the press: losing it has already cancelled
             // the click.
             SetFocus(button);
             headless::KeyUp(t, VK_SPACE);
         },
         0},
        {"another key", [](HWND t, HWND) { headless::Key(t, 'A', 0, 'a'); }, 0},
    };
    for (const auto& c : cases) {
        // A new pair for each case, so a press left half done cannot reach the next one.
        HWND button = Control("BUTTON", kStop, kClicked, 10, 10);
        HWND other = Control("BUTTON", kStop, 2, 10, 100);
        SetFocus(button);
        headless::Pump();
        MessageLog().clear();
        c.keys(top, other);
        EXPECT_EQ(Clicks(), c.clicks) << c.what;
        // The probe at (11, 11) tells raised from sunken only while the button has its focus ring,
        // so the Tab case needs the focus back first.
        if (GetFocus() != button) {
            SetFocus(button);
            headless::Pump();
        }
        EXPECT_NE(Pixel(11, 11), kDarkShadow) << c.what << ": raised once the keys are up";
        DestroyWindow(button);
        DestroyWindow(other);
    }
}

TEST_F(KeyboardNavigationTest, SpaceHeldShowsTheButtonPressedWithoutClicking) {
    HWND button = Control("BUTTON", kStop, kClicked, 10, 10);
    SetFocus(button);
    headless::KeyDown(top, VK_SPACE, 0, ' ');
    // (11, 11) is the inner ring's corner inside the focus ring: dark only when sunken.
    EXPECT_EQ(Pixel(11, 11), kDarkShadow);
    EXPECT_EQ(Clicks(), 0u);
    headless::KeyUp(top, VK_SPACE);
    EXPECT_NE(Pixel(11, 11), kDarkShadow);
    EXPECT_EQ(Clicks(), 1u);
}

// Joins the ids that Tab visits, starting from the window itself so that the first step lands on
// the first stop. Stops 1, 3, 2 give "132". Ids need to be single digits to stay readable, and the
// focus is left on the last stop visited.
std::string TabOrder(HWND top, int stops) {
    std::string order;
    SetFocus(top);
    for (int i = 0; i < stops; ++i) {
        headless::Key(top, VK_TAB, 0, '\t');
        order += std::to_string(GetDlgCtrlID(GetFocus()));
    }
    return order;
}

TEST_F(KeyboardNavigationTest, SetWindowPosPlacesAChildAfterASibling) {
    const struct {
        const char* what;
        // Ids start at 1, array places at 0. Taking 1 out of 1 2 3 and putting it behind 3 gives
        // "231".
        int moved, after;  // ids
        const char* order;
    } cases[] = {
        {"the last after the first", 3, 1, "132"},
        {"the first after the last", 1, 3, "231"},
        {"after the one before it: no change", 2, 1, "123"},
    };
    for (const auto& c : cases) {
        HWND children[3];
        for (int i = 0; i < 3; ++i) children[i] = Control("BUTTON", kStop, i + 1, 10, 10 + 40 * i);
        // The zeros for position and size count for nothing under these flags; without them the
        // child would shrink to nothing at the corner.
        EXPECT_TRUE(SetWindowPos(children[c.moved - 1], children[c.after - 1], 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE))
            << c.what;
        EXPECT_EQ(TabOrder(top, 3), c.order) << c.what;
        RECT r;
        GetWindowRect(children[c.moved - 1], &r);
        EXPECT_EQ(r.top, 10 + 40 * (c.moved - 1)) << c.what << ": not moved";
        for (HWND child : children) DestroyWindow(child);
    }
}

TEST_F(KeyboardNavigationTest, SetWindowPosRefusesWhatIsNoSibling) {
    HWND a = Control("BUTTON", kStop, 1, 10, 10);
    Control("BUTTON", kStop, 2, 10, 50);
    HWND other = MakeTopLevel(100, 100, WS_POPUP);
    HWND foreign = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, other, HMENU(9u),
                                   HINSTANCE(), nullptr);
    // The null handle is refused because the flags ask for a new order. The next test passes the
    // same null with SWP_NOZORDER, where it is not looked at.
    const struct {
        const char* what;
        HWND window, after;
    } cases[] = {
        {"itself", a, a},
        {"its parent", a, top},
        {"another window's child", a, foreign},
        {"no window", a, HWND()},
        {"a top-level window", top, other},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(SetWindowPos(c.window, c.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)) << c.what;
    }
    // The unchanged order shows that the refused calls did not take a child out of the list.
    EXPECT_EQ(TabOrder(top, 2), "12");
}

TEST_F(KeyboardNavigationTest, SetWindowPosMovesAndSizesAsMoveWindowDoes) {
    const struct {
        const char* what;
        UINT flags;
        RECT expected;  // in the parent's client area
    } cases[] = {
        {"move and size", SWP_NOZORDER, {5, 6, 55, 26}},
        {"size only", SWP_NOZORDER | SWP_NOMOVE, {10, 10, 60, 30}},
        {"move only", SWP_NOZORDER | SWP_NOSIZE, {5, 6, 105, 36}},
    };
    for (const auto& c : cases) {
        HWND button = Control("BUTTON", kStop, 1, 10, 10);
        // The button starts at (10, 10) with 100 by 30. Size only keeps the corner and gives 10 +
        // 50 = 60 and 10 + 20 = 30; move only keeps the size and gives 5 + 100 = 105 and 6 + 30 =
        // 36.
        EXPECT_TRUE(SetWindowPos(button, HWND(), 5, 6, 50, 20, c.flags)) << c.what;
        RECT r, parent;
        GetWindowRect(button, &r);
        GetWindowRect(top, &parent);
        // Both rectangles are in screen coordinates; taking off the parent's corner gives client
        // coordinates, as the popup has no frame.
        EXPECT_EQ(r.left - parent.left, c.expected.left) << c.what;
        EXPECT_EQ(r.top - parent.top, c.expected.top) << c.what;
        EXPECT_EQ(r.right - r.left, c.expected.right - c.expected.left) << c.what;
        EXPECT_EQ(r.bottom - r.top, c.expected.bottom - c.expected.top) << c.what;
        DestroyWindow(button);
    }
}

}  // namespace
