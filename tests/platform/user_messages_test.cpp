// The message loop: posted, sent and synthesized messages, their order, timers and quitting.
#include <gtest/gtest.h>

#include "platform/user/host_interface.h"
#include "support/headless.h"

namespace {

using MessagesTest = HeadlessTest;

// Checks the message queue, timers, focus, capture and mouse routing through the Windows calls a
// program would make, under a virtual clock. Run advances time so that each timer period gets its
// tick, while Stall lets the time pass in one piece, so that missed periods melt into one tick.
// Tests typically set up windows, clear the message log, act, and compare what Recorded filters
// out of it. The last test does without the fixture and installs its own host, to watch how
// PeekMessageA asks for input.
TEST_F(MessagesTest, PostedMessagesComeBeforePaintAndTimers) {
    HWND top = MakeTopLevel(200, 200);
    headless::Pump();
    SetTimer(top, 1, 20, nullptr);
    headless::Stall(25);  // the timer is due, but nothing was pumped since
    MessageLog().clear();
    // The paint is requested before the two posts and still expected after them: the kind of
    // message decides, not the time of the request. The posts keep their own order.
    InvalidateRect(top, nullptr, FALSE);
    PostMessageA(top, WM_USER, 0, 0);
    PostMessageA(top, WM_USER + 1, 0, 0);
    SetTimer(top, 2, 10, nullptr);  // not yet due
    headless::Stall(30);
    auto seen = Recorded({WM_USER, WM_USER + 1, WM_PAINT, WM_TIMER});
    // Both timers may be due by now, so more than four entries are allowed and only the first four
    // are compared.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].message, WM_USER);
    EXPECT_EQ(seen[1].message, WM_USER + 1);
    EXPECT_EQ(seen[2].message, WM_PAINT);
    EXPECT_EQ(seen[3].message, WM_TIMER);
}

TEST_F(MessagesTest, SentMessagesRunSynchronouslyAndReturnTheResult) {
    HWND top = MakeTopLevel(200, 200);
    SetMessageHook([](HWND, UINT m, WPARAM, LPARAM) { return m == WM_USER; });
    MessageLog().clear();
    SendMessageA(top, WM_USER, 5, 6);
    // Nothing was pumped since the send, so the entry can only come from a delivery inside
    // SendMessageA.
    ASSERT_EQ(MessageLog().size(), 1u);
    EXPECT_EQ(MessageLog()[0].wParam, 5u);
    EXPECT_EQ(MessageLog()[0].lParam, 6);
    char text[16] = {};
    SetWindowTextA(top, "abc");
    // The size passed counts the terminator, the result does not: "abc" gives 3.
    EXPECT_EQ(SendMessageA(top, WM_GETTEXT, sizeof text, LPARAM(text)), 3);
}

TEST_F(MessagesTest, PeekWithoutRemovingLeavesTheMessage) {
    HWND top = MakeTopLevel(200, 200);
    // Handles what creating the window left waiting, so that the peeks below meet only the posted
    // message.
    headless::Pump();
    PostMessageA(top, WM_USER, 1, 2);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, HWND(), 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER));
    ASSERT_TRUE(PeekMessageA(&msg, HWND(), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_USER));
    // An empty queue after one removal shows that the first peek neither took the message nor left
    // a second copy.
    EXPECT_FALSE(PeekMessageA(&msg, HWND(), 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, GetMessageEndsOnQuitWithItsCode) {
    HWND top = MakeTopLevel(200, 200);
    PostMessageA(top, WM_USER, 0, 0);
    // The quit waits until the posted messages are taken. GetMessageA then returns 0 but still
    // fills in msg, which is why the code can be read after the loop.
    PostQuitMessage(7);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, HWND(), 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_USER)) << "posted messages first";
    DispatchMessageA(&msg);
    while (GetMessageA(&msg, HWND(), 0, 0) > 0) DispatchMessageA(&msg);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(MessagesTest, IdleWithoutProgressEndsTheLoop) {
    MakeTopLevel(200, 200);
    MSG msg;
    int idleCalls = 0;
    // The handler reports progress twice and none on the third call, which ends a loop that would
    // otherwise wait for a message that never comes.
    headless::SetIdleHandler([&] { return ++idleCalls < 3; });
    while (GetMessageA(&msg, HWND(), 0, 0) > 0) DispatchMessageA(&msg);
    EXPECT_EQ(idleCalls, 3);
    // The quit made for an idle loop carries its own code, so it can be told from one that the
    // program posted.
    EXPECT_EQ(int(msg.wParam), headless::kIdleQuitCode);
}

TEST_F(MessagesTest, PumpLeavesTheQuitForTheLoop) {
    HWND top = MakeTopLevel(200, 200);
    PostQuitMessage(0);
    // Posted after the quit and still delivered by the pump, which leaves the quit itself for the
    // GetMessageA below.
    PostMessageA(top, WM_USER, 0, 0);
    headless::Pump();
    EXPECT_EQ(Recorded({WM_USER}).size(), 1u);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, HWND(), 0, 0), FALSE);
}

TEST_F(MessagesTest, TimerCadenceUnderTheVirtualClock) {
    // The period is 20 ms. 1010 ms hold 50 whole periods, the last half gives nothing. A stalled
    // second passes 50 deadlines but gives one tick, and a steady second after it adds 50, making
    // 51.
    struct Case {
        const char* what;
        std::function<void()> drive;
        size_t ticks;
    } cases[] = {
        {"1000 periods", [] { headless::Run(20 * 1000); }, 1000},
        {"a second and a half period", [] { headless::Run(1010); }, 50},
        {"a stalled second", [] { headless::Stall(1000); }, 1},
        {"a stall then a steady second", [] { headless::Stall(1000); headless::Run(1000); }, 51},
    };
    for (const Case& c : cases) {
        HWND top = MakeTopLevel(200, 200);
        ASSERT_EQ(SetTimer(top, 1, 20, nullptr), 1u);
        MessageLog().clear();
        c.drive();
        EXPECT_EQ(Recorded({WM_TIMER}).size(), c.ticks) << c.what;
        // Takes the timer along, so the next case starts with a single timer and a full period.
        DestroyWindow(top);
    }
}

TEST_F(MessagesTest, TimerKeepsAbsoluteDeadlinesWhenTicksRunLate) {
    HWND top = MakeTopLevel(200, 200);
    SetTimer(top, 1, 20, nullptr);
    std::vector<unsigned long long> times;
    SetMessageHook([&](HWND, UINT m, WPARAM, LPARAM) {
        // Only notes the time; returning false lets the message go on to its usual handling.
        if (m == WM_TIMER) times.push_back(headless::NowMs());
        return false;
    });
    for (int i = 0; i < 10; ++i) headless::Stall(27);  // each look at the queue is 7 ms late
    // Ten more periods without delay, so that the last six times, which the loop below compares,
    // all come from the steady phase. Were each deadline counted from the late tick before it, the
    // ticks would not return to the grid.
    headless::Run(200);
    ASSERT_FALSE(times.empty());
    // After the late phase the ticks settle back on a fixed 20 ms grid.
    for (size_t i = times.size() - 5; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 20u);
}

TEST_F(MessagesTest, KilledTimersStopAndUnknownOnesAreRefused) {
    HWND top = MakeTopLevel(200, 200);
    SetTimer(top, 1, 20, nullptr);
    headless::Run(100);
    EXPECT_TRUE(KillTimer(top, 1));
    MessageLog().clear();
    headless::Run(100);
    EXPECT_TRUE(Recorded({WM_TIMER}).empty());
    // A timer can be killed once; the second try fails like an id that was never set or a window
    // that does not exist.
    EXPECT_FALSE(KillTimer(top, 1));
    EXPECT_FALSE(KillTimer(top, 99));
    EXPECT_FALSE(KillTimer(HWND(4242u), 1));
    EXPECT_EQ(SetTimer(HWND(4242u), 1, 20, nullptr), 0u);
}

TEST_F(MessagesTest, ResettingATimerRestartsItsPeriod) {
    HWND top = MakeTopLevel(200, 200);
    SetTimer(top, 1, 20, nullptr);
    headless::Run(15);
    // Setting the same id replaces the timer 15 ms into its first period. The old deadline would
    // fall 5 ms from here, and 100 ms counted from the first call would end after 85 ms. Silence
    // for 99 ms and one tick at 100 rule out both.
    SetTimer(top, 1, 100, nullptr);
    MessageLog().clear();
    headless::Run(99);
    EXPECT_TRUE(Recorded({WM_TIMER}).empty());
    headless::Run(1);
    EXPECT_EQ(Recorded({WM_TIMER}).size(), 1u);
}

// At file scope because a timer callback is a plain function that cannot capture; the test sets it
// to zero before use.
int callbackTicks = 0;
void CountTick(HWND, UINT, UINT_PTR, DWORD) { ++callbackTicks; }

TEST_F(MessagesTest, TimerCallbacksRunInsteadOfTheWindowProcedure) {
    HWND top = MakeTopLevel(200, 200);
    callbackTicks = 0;
    SetTimer(top, 3, 50, CountTick);
    // Without a window the id passed in is not used, and the call returns the one chosen for the
    // timer.
    UINT_PTR threadTimer = SetTimer(HWND(), 0, 50, CountTick);
    EXPECT_NE(threadTimer, 0u);
    MessageLog().clear();
    headless::Run(500);
    // 500 ms at a period of 50 give ten ticks for each of the two timers.
    EXPECT_EQ(callbackTicks, 20);
    EXPECT_TRUE(Recorded({WM_TIMER}).empty());
    // A forged timer message with a callback pointer that no live timer has is not called.
    MSG forged;
    forged.hwnd = top;
    forged.message = WM_TIMER;
    forged.wParam = 77;
    forged.lParam = LPARAM(&CountTick);
    DispatchMessageA(&forged);
    EXPECT_EQ(callbackTicks, 20);
}

TEST_F(MessagesTest, DestroyingAWindowKillsItsTimers) {
    HWND top = MakeTopLevel(200, 200);
    HWND child = MakeChild(top, 1, 0, 0, 10, 10);
    SetTimer(child, 1, 20, nullptr);
    DestroyWindow(child);
    MessageLog().clear();
    // The parent lives on, so messages are still pumped and a surviving timer would have been able
    // to tick.
    headless::Run(100);
    EXPECT_TRUE(Recorded({WM_TIMER}).empty());
}

TEST_F(MessagesTest, KeyboardGoesToTheFocusOrTheActiveWindow) {
    HWND top = MakeTopLevel(200, 200);
    HWND child = MakeChild(top, 1, 0, 0, 50, 50);
    headless::Pump();
    EXPECT_EQ(GetFocus(), top) << "showing activates and focuses the window";
    MessageLog().clear();
    headless::Key(top, 'A', 0, 'a');
    SetFocus(child);
    headless::Key(top, 'B', headless::kShift, 'B');
    auto keys = Recorded({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    // Two keys with down, character and up each: entries 0 to 2 belong to the first, 3 to 5 to the
    // second. Both were addressed to top, so only the focus explains the different receivers.
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0].window, top);
    EXPECT_EQ(keys[1].message, UINT(WM_CHAR));
    EXPECT_EQ(keys[1].wParam, WPARAM('a'));
    EXPECT_EQ(keys[3].window, child);
    EXPECT_EQ(keys[4].wParam, WPARAM('B'));
}

TEST_F(MessagesTest, AltKeysAreSystemKeysAndTypeSystemCharacters) {
    HWND top = MakeTopLevel(200, 200);
    MessageLog().clear();
    headless::Key(top, VK_OEM_2, headless::kAlt | headless::kShift, '?');
    // Asks for the plain messages too, so the count of three also proves that none of them was
    // sent beside the system ones.
    auto keys = Recorded({WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR, WM_SYSKEYUP, WM_KEYUP});
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].message, UINT(WM_SYSKEYDOWN));
    EXPECT_EQ(keys[0].wParam, WPARAM(VK_OEM_2));
    EXPECT_EQ(keys[1].message, UINT(WM_SYSCHAR));
    EXPECT_EQ(keys[1].wParam, WPARAM('?'));
    EXPECT_EQ(keys[2].message, UINT(WM_SYSKEYUP));
}

TEST_F(MessagesTest, MouseGoesToTheChildUnderItOrTheCapture) {
    HWND top = MakeTopLevel(300, 300);
    HWND child = MakeChild(top, 1, 100, 50, 40, 30);
    MessageLog().clear();
    // The child's corner is at (100, 50), so it gets this press at (10, 10) in its own
    // coordinates.
    headless::Click(top, 110, 60);
    headless::Click(top, 10, 10);
    SetCapture(child);
    headless::MouseMove(top, 5, 5);
    auto mouse = Recorded({WM_LBUTTONDOWN, WM_MOUSEMOVE});
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].window, child);
    EXPECT_EQ(mouse[0].lParam, MAKELPARAM(10, 10));
    EXPECT_EQ(mouse[1].window, top);
    EXPECT_EQ(mouse[2].window, child);
    // Under capture the child gets points outside itself: 5 - 100 = -95 and 5 - 50 = -45. LOWORD
    // and HIWORD are unsigned, so the casts are needed to bring the sign back.
    EXPECT_EQ(int16_t(LOWORD(mouse[2].lParam)), -95);
    EXPECT_EQ(int16_t(HIWORD(mouse[2].lParam)), -45);
}

TEST_F(MessagesTest, QuickSecondClicksAreDoubleClicksForClassesThatAskForThem) {
    HWND top = MakeTopLevel(300, 300, WS_POPUP);
    // Double clicks are a property of the class, so a second class is needed next to the one
    // MakeChild uses.
    RegisterRecordingClass(HBRUSH(), CS_DBLCLKS, "DoubleClickWnd");
    HWND wants = CreateWindowExA(0, "DoubleClickWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, HMENU(1),
                                 HINSTANCE(), nullptr);
    HWND plain = MakeChild(top, 2, 150, 0, 100, 100);
    struct Case {
        const char* what;
        HWND window;
        POINT first, second;
        int gapMs;
        std::vector<UINT> presses;
    } cases[] = {
        {"quick and near", wants, {10, 10}, {12, 11}, 100, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"too slow", wants, {10, 10}, {10, 10}, 600, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"too far", wants, {10, 10}, {30, 10}, 100, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"class without double clicks", plain, {160, 10}, {160, 10}, 100, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
    };
    for (const Case& c : cases) {
        // Separates the cases; otherwise the last click of one could pair with the first click of
        // the next.
        headless::Run(1000);
        MessageLog().clear();
        headless::Click(top, c.first.x, c.first.y);
        headless::Run(c.gapMs);
        headless::Click(top, c.second.x, c.second.y);
        std::vector<UINT> presses;
        for (const RecordedMessage& m : Recorded({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK})) {
            // Checked for each press, so a click that lands in the parent fails even when its kind
            // is right.
            EXPECT_EQ(m.window, c.window) << c.what;
            presses.push_back(m.message);
        }
        EXPECT_EQ(presses, c.presses) << c.what;
    }
    // The case before ended in the other window, so these two form a fresh pair. The pair is used
    // up by its double click, and the press that follows at once has to count as a first one.
    headless::Click(top, 10, 10);
    headless::Click(top, 10, 10);
    MessageLog().clear();
    headless::Click(top, 10, 10);
    EXPECT_EQ(Recorded({WM_LBUTTONDOWN}).size(), 1u) << "a third press starts over";
}

TEST_F(MessagesTest, DisabledWindowsIgnoreInput) {
    HWND top = MakeTopLevel(300, 300);
    HWND child = MakeChild(top, 1, 0, 0, 100, 100);
    EnableWindow(child, FALSE);
    MessageLog().clear();
    headless::Click(top, 10, 10);
    // The log covers the parent as well, so the press over the disabled child was not passed up to
    // it either.
    EXPECT_TRUE(Recorded({WM_LBUTTONDOWN}).empty());
    EnableWindow(top, FALSE);
    headless::Click(top, 200, 200);
    headless::Key(top, 'A', 0, 'a');
    // A disabled window ignores the request to close too, which is why it still exists at the end.
    headless::RequestClose(top);
    EXPECT_TRUE(Recorded({WM_LBUTTONDOWN, WM_KEYDOWN, WM_CLOSE}).empty());
    EXPECT_TRUE(IsWindow(top));
}

TEST_F(MessagesTest, FocusAndCaptureChangesAreAnnounced) {
    HWND top = MakeTopLevel(300, 300);
    HWND a = MakeChild(top, 1, 0, 0, 10, 10);
    HWND b = MakeChild(top, 2, 20, 0, 10, 10);
    SetFocus(a);
    MessageLog().clear();
    EXPECT_EQ(SetFocus(b), a);
    auto focus = Recorded({WM_KILLFOCUS, WM_SETFOCUS});
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].window, a);
    EXPECT_EQ(focus[1].window, b);
    SetCapture(a);
    MessageLog().clear();
    // Taking the capture over tells the loser a, and the release after it tells b, so each window
    // hears of its own loss.
    SetCapture(b);
    ReleaseCapture();
    auto capture = Recorded({WM_CAPTURECHANGED});
    ASSERT_EQ(capture.size(), 2u);
    EXPECT_EQ(capture[0].window, a);
    EXPECT_EQ(capture[1].window, b);
    EXPECT_EQ(GetCapture(), HWND());
}

TEST_F(MessagesTest, FocusInAnotherTopLevelActivatesItAndMovesFocusOnce) {
    HWND first = MakeTopLevel(200, 200);
    HWND second = MakeTopLevel(200, 200);
    HWND child = MakeChild(second, 1, 0, 0, 10, 10);
    SetFocus(first);
    MessageLog().clear();
    EXPECT_EQ(SetFocus(child), first);
    auto seen = Recorded({WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS});
    // Activating the other window moves the focus as well as SetFocus itself. The counts catch a
    // change that is announced by both.
    int killsOfFirst = 0, setsOfChild = 0;
    for (const RecordedMessage& m : seen) {
        killsOfFirst += m.message == WM_KILLFOCUS && m.window == first;
        setsOfChild += m.message == WM_SETFOCUS && m.window == child;
    }
    EXPECT_EQ(killsOfFirst, 1);
    EXPECT_EQ(setsOfChild, 1);
    ASSERT_FALSE(seen.empty());
    // The old window has to hear that it is inactive before any focus message goes out.
    EXPECT_EQ(seen[0].window, first);
    EXPECT_EQ(seen[0].message, UINT(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(seen[0].wParam), WA_INACTIVE);
    EXPECT_EQ(GetFocus(), child);
}

}  // namespace

// A host with input events waiting: it records each call and turns one event into a posted
// message per call, noting how many messages the loop had taken by then.
class QueuedInputHost final : public win::Host {
public:
    // One entry for each PollInput call, including those that find no event.
    std::vector<bool> displayReads;
    std::vector<int> takenWhenConverted;
    int events = 3;
    // Raised by the test's loop after each message it removes.
    int taken = 0;

    // Time stands still, so no timer can add messages of its own.
    uint64_t NowMs() override { return 0; }
    bool PollInput(bool readDisplay) override {
        displayReads.push_back(readDisplay);
        if (events == 0) return false;
        --events;
        takenWhenConverted.push_back(taken);
        // Posted without a window, so the message goes to the thread's queue and the test needs no
        // window.
        PostMessageA(HWND(), WM_USER, 0, 0);
        return true;
    }
    bool WaitForInput(uint64_t) override { return false; }
    void Present() override {}
};

// Each event becomes messages only once the previous one's have been taken (a key may move
// the focus the next key goes to), and the display is read once per pass of the loop.
TEST(MessageLoopInput, OneEventAtATimeAndTheDisplayReadOncePerPass) {
    QueuedInputHost input;
    win::InstallHost(&input);
    MSG msg;
    while (PeekMessageA(&msg, HWND(), 0, 0, PM_REMOVE)) ++input.taken;
    EXPECT_EQ(input.taken, 3);
    // Each event is converted with one more message taken than before. Converting them all in
    // advance would give 0, 0, 0.
    EXPECT_EQ(input.takenWhenConverted, (std::vector<int>{0, 1, 2}));
    // Three events take four calls, the last finding nothing. The pass lasts until PeekMessageA
    // comes back empty, so only its first call reads the display.
    EXPECT_EQ(input.displayReads, (std::vector<bool>{true, false, false, false}));
    PeekMessageA(&msg, HWND(), 0, 0, PM_REMOVE);
    EXPECT_EQ(input.displayReads.back(), true) << "a new pass reads the display again";
    // The host lives on this test's stack and has to be removed before it goes out of scope.
    win::InstallHost(nullptr);
}
