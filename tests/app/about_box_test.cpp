// The About box: opened by the accelerators while the main window has the keyboard,
// closed by OK, Escape and its close box.
#include <gtest/gtest.h>

#include <functional>

#include "support/app_fixture.h"

using namespace appfixture;

namespace {

// Opens the About box by key or by command 104 and checks when it opens, what it shows and how it
// ends. The box runs a modal loop, so the call that opens it does not return until the box closes.
// Each test therefore hands its inspecting and closing steps to OpenAndClose as a callback, which
// the idle handler runs from inside that loop. Afterwards the test reads the outcome from the
// DialogVisit it passed in.
constexpr int kAbout = 104;

// What a test does once the About box is open: inspects it and closes it.
struct DialogVisit {
    // Stays false when no second top-level window appears, which is what the test of the wrong
    // keys expects.
    bool opened = false;
    bool stuck = false;  // the box was still waiting after `close`
    HWND dialog;
    std::function<void(HWND)> close;
};

// Runs `open`, which may enter the About box's modal loop; while the box is up, the idle
// handler records it and closes it with `visit.close`.
void OpenAndClose(DialogVisit& visit, const std::function<void()>& open) {
    int idleCalls = 0;
    headless::SetIdleHandler([&]() {
        if (++idleCalls > 20) return false;  // a box that does not close must not hang the test
        const std::vector<HWND> tops = headless::TopLevelWindows();
        // Two top-level windows mean the main window at index 0 and the box at index 1. Testing
        // opened makes close run only once.
        if (tops.size() == 2 && !visit.opened) {
            visit.opened = true;
            visit.dialog = tops[1];
            visit.close(visit.dialog);
            return true;
        }
        // Being idle again after close has run means that the box did not end. If no box came up,
        // stuck stays false.
        if (visit.opened) visit.stuck = true;
        return false;
    });
    open();
    // The handler refers to locals of this function, so it must be removed before they go out of
    // scope.
    headless::SetIdleHandler(nullptr);
}

struct KeyCase {
    const char* what;
    WORD key;
    int modifiers;
    char character;
};

const KeyCase kAboutKeys[] = {
    {"Alt+?", VK_OEM_2, headless::kAlt | headless::kShift, '?'},
    {"Alt+/", VK_OEM_2, headless::kAlt, '/'},
};

using AboutBoxTest = AppTest;

TEST_F(AboutBoxTest, AcceleratorsOpenItWhileTheMainWindowHasTheKeyboard) {
    for (const KeyCase& k : kAboutKeys) {
        SCOPED_TRACE(k.what);
        DialogVisit visit;
        visit.close = [](HWND dialog) { headless::Key(dialog, VK_ESCAPE); };
        OpenAndClose(visit, [&] { headless::Key(Main(), k.key, k.modifiers, k.character); });
        EXPECT_TRUE(visit.opened);
        EXPECT_FALSE(visit.stuck);
        EXPECT_EQ(headless::TopLevelWindows().size(), 1u);
        EXPECT_TRUE(IsWindow(Main()));
    }
}

TEST_F(AboutBoxTest, KeysWithoutAltOrOtherCharactersDoNotOpenIt) {
    // The first two press the same key as the accelerators but without Alt; the third holds Alt
    // with another character.
    const KeyCase keys[] = {
        {"?", VK_OEM_2, headless::kShift, '?'},
        {"/", VK_OEM_2, 0, '/'},
        {"Alt+A", 'A', headless::kAlt, 'a'},
    };
    for (const KeyCase& k : keys) {
        DialogVisit visit;
        visit.close = [](HWND dialog) { headless::Key(dialog, VK_ESCAPE); };
        OpenAndClose(visit, [&] { headless::Key(Main(), k.key, k.modifiers, k.character); });
        EXPECT_FALSE(visit.opened) << k.what;
    }
}

TEST_F(AboutBoxTest, AcceleratorsOpenItWhicheverControlOfTheMainWindowHasTheKeyboard) {
    const struct {
        const char* what;
        HWND control;
    } focused[] = {
        {"Start button", app.startButton},
        {"Reset button", app.resetButton},
        {"acceleration bar", app.scrollBars[0]},
        {"altitude bar", app.scrollBars[3]},
    };
    for (const auto& f : focused) {
        for (const KeyCase& k : kAboutKeys) {
            SCOPED_TRACE(std::string(f.what) + ", " + k.what);
            // Set anew for each key, so that the focus check after the box closes does not depend
            // on the previous visit.
            SetFocus(f.control);
            DialogVisit visit;
            visit.close = [](HWND dialog) { headless::Key(dialog, VK_ESCAPE); };
            OpenAndClose(visit, [&] { headless::Key(Main(), k.key, k.modifiers, k.character); });
            EXPECT_TRUE(visit.opened);
            EXPECT_FALSE(visit.stuck);
            EXPECT_EQ(GetFocus(), f.control) << "the keyboard goes back to the control";
        }
    }
    // The caption changes when the clock is started, so this shows that the keys have not left it
    // running by way of the focused button.
    EXPECT_EQ(WindowText(app.startButton), "Start");
}

TEST_F(AboutBoxTest, WhenTheBoxEndsTheMainWindowGetsTheKeyboardBack) {
    DialogVisit visit;
    visit.close = [](HWND dialog) { headless::Key(dialog, VK_RETURN); };
    OpenAndClose(visit, [&] { SendMessageA(Main(), WM_COMMAND, kAbout, 0); });
    ASSERT_TRUE(visit.opened);
    EXPECT_EQ(GetFocus(), Main());
}

TEST_F(AboutBoxTest, ContentOfTheBox) {
    DialogVisit visit;
    std::string caption, version, button;
    HWND icon, ok;
    // The texts are copied while the box is up, since its controls are gone once it has ended;
    // afterwards the two handles are only tested for being set.
    visit.close = [&](HWND dialog) {
        caption = WindowText(dialog);
        icon = GetDlgItem(dialog, 2);
        ok = GetDlgItem(dialog, IDOK);
        button = WindowText(ok);
        EndDialog(dialog, IDOK);
    };
    OpenAndClose(visit, [&] { SendMessageA(Main(), WM_COMMAND, kAbout, 0); });
    // If the callback never ran, icon and ok hold nothing worth checking, so the test stops here.
    ASSERT_TRUE(visit.opened);
    EXPECT_EQ(caption, "About");
    EXPECT_TRUE(bool(icon));
    EXPECT_TRUE(bool(ok));
    EXPECT_EQ(button, "OK");
}

TEST_F(AboutBoxTest, ClosedByOkEscapeAndTheCloseBox) {
    const struct {
        const char* what;
        std::function<void(HWND)> close;
    } ways[] = {
        {"OK clicked", [](HWND dialog) {
             const RECT ok = RectInTop(dialog, GetDlgItem(dialog, IDOK));
             headless::Click(dialog, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
         }},
        {"Enter on the default OK button", [](HWND dialog) { headless::Key(dialog, VK_RETURN); }},
        {"Escape", [](HWND dialog) { headless::Key(dialog, VK_ESCAPE); }},
        {"close box", [](HWND dialog) { headless::RequestClose(dialog); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        DialogVisit visit;
        visit.close = way.close;
        OpenAndClose(visit, [&] { SendMessageA(Main(), WM_COMMAND, kAbout, 0); });
        EXPECT_TRUE(visit.opened);
        EXPECT_FALSE(visit.stuck);
        EXPECT_FALSE(IsWindow(visit.dialog));
        EXPECT_EQ(headless::TopLevelWindows().size(), 1u);
    }
}

TEST_F(AboutBoxTest, TheClockKeepsTickingWhileTheBoxIsOpen) {
    ClickControl(app.startButton);
    const float before = app.flight.airspeed;
    DialogVisit visit;
    visit.close = [](HWND dialog) {
        // The clock runs inside the modal loop with the box still up: 200 covers ten ticks, one
        // every 20, and ten steps of 0.1 kt give the expected 1.0.
        headless::Run(200);
        headless::Key(dialog, VK_ESCAPE);
    };
    OpenAndClose(visit, [&] { SendMessageA(Main(), WM_COMMAND, kAbout, 0); });
    ASSERT_TRUE(visit.opened);
    EXPECT_NEAR(app.flight.airspeed - before, 1.0, 0.01) << "ten ticks of 0.1 kt";
}

}  // namespace
