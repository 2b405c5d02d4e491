// Windows: creation, placement, destruction and the order of the messages they deliver.
#include <gtest/gtest.h>

#include "support/headless.h"

namespace {

// Picks one window's messages in the order they were logged, whatever their kind; Recorded selects
// by kind instead.
std::vector<UINT> MessagesOf(HWND window) {
    std::vector<UINT> out;
    for (const RecordedMessage& m : MessageLog()) {
        if (m.window == window) out.push_back(m.message);
    }
    return out;
}

using WindowsTest = HeadlessTest;

TEST_F(WindowsTest, CreationDeliversCreateThenSizeThenMove) {
    RegisterRecordingClass();
    HWND w = CreateWindowExA(0, "RecordingWnd", "t", WS_POPUP | WS_CAPTION, 0, 0, 100, 80, HWND(), HMENU(),
                             HINSTANCE(), nullptr);
    ASSERT_TRUE(w);
    // Compares the whole list, so an extra message fails the test as much as a wrong order does.
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_FALSE(IsWindowVisible(w));
    auto size = Recorded({WM_SIZE});
    // WM_SIZE carries the client size, not the outer one: 100 - 6 = 94 wide and 80 - 25 = 55 high.
    EXPECT_EQ(LOWORD(size[0].lParam), 94);
    EXPECT_EQ(HIWORD(size[0].lParam), 55);
}

// Each case has one thing wrong with it and must return a null handle. The creation after the loop
// uses a registered class and a live parent, which shows that the failures come from the bad
// argument.
TEST_F(WindowsTest, CreationFailsWithoutClassParentOrHost) {
    RegisterRecordingClass();
    HWND top = MakeTopLevel(200, 200);
    struct Case {
        const char* what;
        const char* className;
        DWORD style;
        HWND parent;
    } cases[] = {
        {"unknown class", "NoSuchWnd", WS_POPUP, HWND()},
        {"child without parent", "RecordingWnd", WS_CHILD, HWND()},
        {"child of a stale handle", "RecordingWnd", WS_CHILD, HWND(12345u)},
        {"null class name", nullptr, WS_POPUP, HWND()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CreateWindowExA(0, c.className, "", c.style, 0, 0, 10, 10, c.parent, HMENU(), HINSTANCE(),
                                     nullptr))
            << c.what;
    }
    EXPECT_TRUE(CreateWindowExA(0, "recordingwnd", "", WS_CHILD, 0, 0, 10, 10, top, HMENU(), HINSTANCE(), nullptr))
        << "class names are case-insensitive";
    // Even a built-in control class cannot be created once the host has stopped.
    host::Stop();
    EXPECT_FALSE(CreateWindowExA(0, "BUTTON", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr))
        << "no host";
}

TEST_F(WindowsTest, ControlClassNamesIgnoreCase) {
    HWND top = MakeTopLevel(300, 200);
    // For a child window the menu argument carries the control's identifier, hence HMENU(1).
    for (const char* name : {"BUTTON", "button", "Button", "SCROLLBAR", "scrollBar", "STATIC", "static"}) {
        EXPECT_TRUE(CreateWindowExA(0, name, "x", WS_CHILD, 0, 0, 50, 20, top, HMENU(1), HINSTANCE(), nullptr))
            << name;
    }
}

TEST_F(WindowsTest, RegisteringAClassTwiceFails) {
    RegisterRecordingClass();
    WNDCLASSEXA wc;
    wc.lpfnWndProc = DefWindowProcA;
    // Differs from the name registered above only in case, and still counts as the same class.
    wc.lpszClassName = "RECORDINGWND";
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    wc.lpszClassName = "Fresh";
    EXPECT_NE(RegisterClassExA(&wc), 0);
    wc.lpfnWndProc = nullptr;
    // A name not used before, so the refusal can only come from the null window procedure.
    wc.lpszClassName = "NoProc";
    EXPECT_EQ(RegisterClassExA(&wc), 0);
}

// The log is read right after MoveWindow with no pumping between, so WM_SIZE has to be sent during
// the call and not posted. A caption costs 6 by 25 pixels, giving 744 by 805 from 750 by 830;
// without one the client area is the whole window. WS_BORDER and WS_DLGFRAME together are the same
// bits as WS_CAPTION.
TEST_F(WindowsTest, MoveWindowDeliversSizeBeforeReturning) {
    struct Case {
        DWORD style;
        bool child;
        int clientWidth, clientHeight;
    } cases[] = {
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, false, 744, 805},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, false, 744, 805},
        {WS_POPUP, false, 750, 830},
        {WS_POPUP | WS_BORDER | WS_DLGFRAME, false, 744, 805},
        {WS_CHILD | WS_VISIBLE, true, 750, 830},
    };
    for (const Case& c : cases) {
        HWND parent = MakeTopLevel(800, 900);
        HWND w = c.child ? MakeChild(parent, 7, 0, 0, 10, 10, c.style)
                         : CreateWindowExA(0, "RecordingWnd", "", c.style, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                                           HWND(), HMENU(), HINSTANCE(), nullptr);
        // Drops the messages of creation, which include a WM_SIZE of their own.
        MessageLog().clear();
        MoveWindow(w, 0, 0, 750, 830, FALSE);
        auto sizes = Recorded({WM_SIZE});
        ASSERT_EQ(sizes.size(), 1u) << c.style;
        EXPECT_EQ(LOWORD(sizes[0].lParam), c.clientWidth) << std::hex << c.style;
        EXPECT_EQ(HIWORD(sizes[0].lParam), c.clientHeight) << std::hex << c.style;
        RECT client, outer;
        GetClientRect(w, &client);
        GetWindowRect(w, &outer);
        EXPECT_EQ(client.right, c.clientWidth);
        EXPECT_EQ(client.bottom, c.clientHeight);
        EXPECT_EQ(outer.right - outer.left, 750);
        EXPECT_EQ(outer.bottom - outer.top, 830);
    }
}

// A parent hears WM_DESTROY before its children, and each child's own subtree is finished before
// the next sibling: top, a, a1, b.
TEST_F(WindowsTest, DestroySendsDestroyToWindowThenChildrenDepthFirst) {
    HWND top = MakeTopLevel(300, 300);
    HWND a = MakeChild(top, 1, 0, 0, 50, 50);
    HWND a1 = MakeChild(a, 11, 0, 0, 10, 10);
    HWND b = MakeChild(top, 2, 60, 0, 50, 50);
    std::vector<HWND> seenValid;
    SetMessageHook([&](HWND w, UINT m, WPARAM, LPARAM) {
        if (m == WM_DESTROY) {
            // Checked at every WM_DESTROY: all four handles stay valid until the last window has
            // been told, so a handler can still reach its relatives.
            EXPECT_TRUE(IsWindow(top) && IsWindow(a) && IsWindow(a1) && IsWindow(b));
        }
        (void)w;
        return false;
    });
    MessageLog().clear();
    // Left in the queue on purpose while its target is destroyed; pumping later must not deliver
    // it.
    PostMessageA(a1, WM_USER, 0, 0);
    EXPECT_TRUE(DestroyWindow(top));
    auto destroys = Recorded({WM_DESTROY});
    ASSERT_EQ(destroys.size(), 4u);
    EXPECT_EQ(destroys[0].window, top);
    EXPECT_EQ(destroys[1].window, a);
    EXPECT_EQ(destroys[2].window, a1);
    EXPECT_EQ(destroys[3].window, b);
    for (HWND w : {top, a, a1, b}) EXPECT_FALSE(IsWindow(w));
    MessageLog().clear();
    headless::Pump();
    EXPECT_TRUE(Recorded({WM_USER}).empty()) << "messages for destroyed windows are dropped";
    // Stale handles make these calls fail quietly: destroying and posting return false, sending
    // returns 0.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(b, WM_USER, 0, 0), 0);
}

TEST_F(WindowsTest, DestroyingAnOwnerDestroysTheWindowsItOwnsFirst) {
    HWND owner = MakeTopLevel(300, 300);
    // For a popup the parent argument names an owner, so the new window is top-level itself, yet
    // GetParent reports the owner.
    HWND owned = CreateWindowExA(0, "RecordingWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner, HMENU(),
                                 HINSTANCE(), nullptr);
    ASSERT_EQ(GetParent(owned), owner);
    EXPECT_EQ(headless::TopLevelWindows(), (std::vector<HWND>{owner, owned}));
    MessageLog().clear();
    DestroyWindow(owner);
    auto destroys = Recorded({WM_DESTROY});
    ASSERT_EQ(destroys.size(), 2u);
    // The reverse of the order for children, where the parent comes first.
    EXPECT_EQ(destroys[0].window, owned);
    EXPECT_EQ(destroys[1].window, owner);
    EXPECT_TRUE(headless::TopLevelWindows().empty());
}

// Covers two kinds of re-entry. A window destroys itself while its own message is being
// dispatched, and a child tries to destroy the parent whose destruction is already running; the
// second attempt must return false instead of starting over.
TEST_F(WindowsTest, DestroyFromInsideTheWindowProcedureIsSafe) {
    HWND top = MakeTopLevel(300, 300);
    HWND child = MakeChild(top, 1, 0, 0, 50, 50);
    SetMessageHook([&](HWND w, UINT m, WPARAM, LPARAM) {
        if (m == WM_USER) {
            EXPECT_TRUE(DestroyWindow(w));
            EXPECT_FALSE(DestroyWindow(w)) << "already gone";
            return true;
        }
        if (m == WM_DESTROY && w == child) {
            EXPECT_FALSE(DestroyWindow(top)) << "destroy already under way";
        }
        return false;
    });
    PostMessageA(top, WM_USER, 0, 0);
    // Still queued when the first message destroys both windows, so the pump meets a message whose
    // target is gone.
    PostMessageA(child, WM_USER + 1, 0, 0);
    headless::Pump();
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
}

// Focus moves up to the parent when its holder goes, but capture is simply dropped. Once the top
// window goes too there is no parent left, and the focus is null.
TEST_F(WindowsTest, DestroyingTheFocusOrCaptureReleasesIt) {
    HWND top = MakeTopLevel(300, 300);
    HWND child = MakeChild(top, 1, 0, 0, 50, 50);
    SetFocus(child);
    SetCapture(child);
    ASSERT_EQ(GetFocus(), child);
    DestroyWindow(child);
    EXPECT_EQ(GetCapture(), HWND());
    EXPECT_EQ(GetFocus(), top) << "focus falls back to the parent";
    DestroyWindow(top);
    EXPECT_EQ(GetFocus(), HWND());
}

TEST_F(WindowsTest, CloseDestroysByDefaultAndAltF4AsksToClose) {
    // The first round destroys its window, so each round builds a new one. The focus is on the
    // child both times, yet the top window must be the one that closes.
    for (bool useKeyboard : {false, true}) {
        HWND top = MakeTopLevel(300, 300);
        HWND child = MakeChild(top, 1, 0, 0, 50, 50);
        SetFocus(child);
        MessageLog().clear();
        if (useKeyboard) {
            headless::Key(top, VK_F4, headless::kAlt);
        } else {
            headless::RequestClose(top);
        }
        EXPECT_EQ(Recorded({WM_CLOSE}).size(), 1u);
        EXPECT_FALSE(IsWindow(top)) << (useKeyboard ? "Alt+F4" : "close box");
    }
}

TEST_F(WindowsTest, WindowTextRoundTripsAndTruncates) {
    HWND top = MakeTopLevel(300, 300);
    SetWindowTextA(top, "Hello world");
    // Room for five characters and the terminator, so "Hello world" is cut to "Hello" and the
    // returned count of 5 leaves the terminator out.
    char buffer[6];
    EXPECT_EQ(GetWindowTextA(top, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Hello");
    // Null text is taken as empty text, so the length read back is 0, as it is for an unknown
    // handle.
    SetWindowTextA(top, nullptr);
    EXPECT_EQ(GetWindowTextA(top, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetWindowTextA(HWND(999u), buffer, sizeof buffer), 0);
}

TEST_F(WindowsTest, ChildIdentifiersAndParents) {
    HWND top = MakeTopLevel(300, 300);
    HWND child = MakeChild(top, 10110, 0, 0, 50, 50);
    EXPECT_EQ(GetDlgCtrlID(child), 10110);
    EXPECT_EQ(GetDlgItem(top, 10110), child);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgItem(top, 1), HWND());
}

// Only the chain of child windows counts, at any depth. An owned popup is not a child even though
// GetParent names its owner, and a window is not its own child.
TEST_F(WindowsTest, IsChildFollowsParentsNotOwners) {
    HWND top = MakeTopLevel(300, 300);
    HWND child = MakeChild(top, 1, 0, 0, 50, 50);
    HWND grandchild = MakeChild(child, 2, 0, 0, 10, 10);
    HWND owned = CreateWindowExA(0, "RecordingWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, top, HMENU(),
                                 HINSTANCE(), nullptr);
    const struct {
        const char* what;
        HWND parent, window;
        BOOL expected;
    } cases[] = {
        {"child", top, child, TRUE},
        {"child's child", top, grandchild, TRUE},
        {"the window itself", top, top, FALSE},
        {"an owned window", top, owned, FALSE},
        {"the other way round", child, top, FALSE},
        {"no window", top, HWND(), FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(IsChild(c.parent, c.window), c.expected) << c.what;
}

TEST_F(WindowsTest, ChildWindowRectIsOnTheScreen) {
    HWND top = MakeTopLevel(300, 300);
    MoveWindow(top, 100, 50, 300, 300, FALSE);
    HWND child = MakeChild(top, 1, 10, 20, 30, 40);
    RECT r;
    GetWindowRect(child, &r);
    // A child is placed relative to its parent's client area, so the frame is added in: 100 + 3 +
    // 10 = 113 across and 50 + 22 + 20 = 92 down.
    EXPECT_EQ(r.left, 100 + 3 + 10);
    EXPECT_EQ(r.top, 50 + 22 + 20);
    EXPECT_EQ(r.right - r.left, 30);
    EXPECT_EQ(r.bottom - r.top, 40);
}

}  // namespace
