// Accelerators and modal dialogs, with the owner's timer ticking underneath.
#include <gtest/gtest.h>

#include <deque>

#include "platform/resources.h"
#include "support/headless.h"

namespace {

// The handle the table is registered under. Lookups have to name the same instance, and another
// one finds nothing.
const HINSTANCE kInstance = HINSTANCE(77u);
constexpr int kAboutCommand = 104;
constexpr int kDialogId = 103;
constexpr int kAcceleratorId = 109;

// Builds the resources that the tests look up by number. Dialog positions and sizes are in dialog
// units, which come out as two pixels each here, so the 230 x 75 box has a client area of 460 x
// 150.
ResourceTable MakeTable() {
    ResourceTable t;
    // The first two entries lack FVIRTKEY and match the typed character, wherever its key sits.
    // The third matches the key S itself with Ctrl held, whatever character it produces.
    t.accelerators[kAcceleratorId] = {
        {FALT, '?', kAboutCommand}, {FALT, '/', kAboutCommand}, {FVIRTKEY | FCONTROL, 'S', 200}};
    DialogTemplate d;
    d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.caption = "About";
    d.fontName = "System";
    d.x = 22;
    d.y = 17;
    d.cx = 230;
    d.cy = 75;
    d.items = {
        {"STATIC", "", 2, SS_ICON, 14, 9, 16, 16, 107},
        {"STATIC", "orvale Version 1.0", -1, SS_LEFT | SS_NOPREFIX | WS_GROUP, 49, 10, 119, 8},
        {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 195, 6, 30, 11},
    };
    t.dialogs[kDialogId] = d;
    // Every pixel has the same colour, so one sample from the dialog is enough to recognise the
    // icon.
    t.icons[107] = {ResourceImage{32, 32, std::vector<uint32_t>(32 * 32, 0x00123456)}};
    t.strings[103] = "orvale";
    // The bitmap is stored as a function that makes the image on request. Its values number the
    // pixels row by row, so a wrong width or row order would show.
    t.bitmaps[129] = [] { return ResourceImage{3, 2, {1, 2, 3, 4, 5, 6}}; };
    return t;
}

// The table is built on first use and then lives until the program ends, so the pointer given to
// RegisterResourceTable stays valid across tests.
const ResourceTable& Table() {
    static const ResourceTable table = MakeTable();
    return table;
}

// Returning TRUE from WM_INITDIALOG leaves the first focus to the dialog code. OK and Cancel both
// end the box with their own id, which becomes the return value of DialogBoxParamA.
INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Fixture for a modal box over a ticking owner. RunDialog posts the About command, the message
// hook answers it by opening the box, and DialogBoxParamA runs its own message loop there until
// the box ends. The hook keeps being called from that inner loop, which is how ticks are counted
// while the outer call is still waiting.
class DialogTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        RegisterResourceTable(kInstance, &Table());
        owner = MakeTopLevel(750, 830);
        child = MakeChild(owner, 10110, 100, 100, 50, 20);
        SetTimer(owner, 1, 20, nullptr);
        SetMessageHook([this](HWND w, UINT m, WPARAM wParam, LPARAM) {
            if (m == WM_TIMER && dialogOpen) ++ticksDuringDialog;
            if (m == WM_COMMAND && w == owner && LOWORD(wParam) == kAboutCommand) {
                // Set around the blocking call, so only timer messages delivered during the modal
                // loop are counted.
                dialogOpen = true;
                result = DialogBoxParamA(kInstance, MAKEINTRESOURCEA(kDialogId), owner, AboutProc, 0);
                dialogOpen = false;
                return true;
            }
            return false;
        });
        headless::Pump();
    }

    // Runs the About box with `steps` performed one per idle turn of its modal loop.
    void RunDialog(std::deque<std::function<void(HWND)>> steps) {
        // The lambda owns its copy of the steps and changes it, hence mutable. It returns false
        // once they run out, so the loop sees no more work. That check comes before tops.back(),
        // which matters when a step has destroyed the last window.
        headless::SetIdleHandler([this, steps]() mutable {
            if (steps.empty()) return false;
            auto step = steps.front();
            // Removed before it is called, so a step that runs the message loop itself cannot be
            // started a second time.
            steps.pop_front();
            std::vector<HWND> tops = headless::TopLevelWindows();
            // The newest top-level window is last in the list, which is the dialog while it is
            // open.
            step(tops.back());
            return true;
        });
        // Posted and not sent, so the box opens from inside Pump, as it would from a program's
        // message loop.
        PostMessageA(owner, WM_COMMAND, kAboutCommand, 0);
        headless::Pump();
        headless::SetIdleHandler(nullptr);
    }

    HWND owner;
    HWND child;
    bool dialogOpen = false;
    int ticksDuringDialog = 0;
    // A start value that no outcome here produces: failure gives -1, a quit gives 0, and the
    // buttons give their ids. It shows whether DialogBoxParamA has returned.
    INT_PTR result = -100;
};

TEST_F(DialogTest, ClosesByOkEnterEscapeAndTheCloseBoxWhileTheOwnerTicks) {
    struct Case {
        const char* what;
        std::function<void(HWND)> close;
        INT_PTR expected;
    } cases[] = {
        {"OK clicked", [](HWND d) { headless::Click(d, 400, 20); }, IDOK},
        {"Enter", [](HWND d) { headless::Key(d, VK_RETURN, 0, '\r'); }, IDOK},
        {"Escape", [](HWND d) { headless::Key(d, VK_ESCAPE, 0, 0x1B); }, IDCANCEL},
        {"close box", [](HWND d) { headless::RequestClose(d); }, IDCANCEL},
        {"Alt+F4", [](HWND d) { headless::Key(d, VK_F4, headless::kAlt); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        ticksDuringDialog = 0;
        result = -100;
        // The first step lets 200 ms pass with the box open, which at one tick per 20 ms makes the
        // ten ticks expected below. The second step closes it.
        RunDialog({[](HWND) { headless::Run(200); }, c.close});
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(ticksDuringDialog, 10) << c.what;
        EXPECT_EQ(headless::TopLevelWindows(), std::vector<HWND>{owner}) << c.what;
        // The owner is disabled while the box is open, so each way of closing has to enable it
        // again and give it back the focus.
        EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
        EXPECT_EQ(GetFocus(), owner) << c.what << ": the owner is active again";
    }
}

TEST_F(DialogTest, IsPlacedFromTheTemplateWithItsItemsAndFocus) {
    RunDialog({[this](HWND d) {
                   EXPECT_NE(d, owner);
                   EXPECT_EQ(GetParent(d), owner);
                   RECT outer, client;
                   GetWindowRect(d, &outer);
                   GetClientRect(d, &client);
                   // Owner client origin (3, 22) plus 22 x 17 dialog units at 2 pixels per unit.
                   EXPECT_EQ(outer.left, 3 + 44);
                   EXPECT_EQ(outer.top, 22 + 34);
                   // A client rectangle starts at (0, 0), so right and bottom are its size: 230
                   // and 75 units doubled.
                   EXPECT_EQ(client.right, 460);
                   EXPECT_EQ(client.bottom, 150);
                   HWND ok = GetDlgItem(d, IDOK);
                   RECT okRect;
                   GetWindowRect(ok, &okRect);
                   // Both rectangles are in screen coordinates. Taking off the dialog's left edge
                   // and its 3-pixel frame leaves the client position, 195 * 2 = 390.
                   EXPECT_EQ(okRect.left - outer.left - 3, 390);
                   EXPECT_EQ(okRect.right - okRect.left, 60);
                   EXPECT_EQ(okRect.bottom - okRect.top, 22);
                   // OK is the template's only item with WS_TABSTOP, and AboutProc returned TRUE,
                   // so the dialog code gave it the focus.
                   EXPECT_EQ(GetFocus(), ok);
                   char caption[16];
                   GetWindowTextA(d, caption, sizeof caption);
                   EXPECT_STREQ(caption, "About");
                   // The icon static shows the icon's pixels at its top-left corner (28, 18).
                   EXPECT_EQ(headless::Framebuffer(d).Row(18)[28], 0x00123456u);
               },
               [](HWND d) { headless::Click(d, 400, 20); }});
    EXPECT_EQ(result, IDOK);
}

// Returning FALSE from WM_INITDIALOG tells the dialog code to leave the focus alone. Any command
// ends the box with its id, so Escape comes back as IDCANCEL.
INT_PTR KeepsItsOwnFocusProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetFocus(dialog);  // somewhere other than the OK button, and says so
        return FALSE;
    }
    if (message == WM_COMMAND) EndDialog(dialog, LOWORD(wParam));
    return FALSE;
}

TEST_F(DialogTest, AProcedureThatSetsTheFocusItselfKeepsIt) {
    HWND focused{};
    headless::SetIdleHandler([&] {
        std::vector<HWND> tops = headless::TopLevelWindows();
        // Until the dialog exists there is only the owner in the list, and after it closes again.
        // The handler then reports no work and touches nothing.
        if (tops.size() < 2) return false;
        focused = GetFocus();
        EXPECT_EQ(focused, tops.back());
        headless::Key(tops.back(), VK_ESCAPE);
        return true;
    });
    EXPECT_EQ(DialogBoxParamA(kInstance, MAKEINTRESOURCEA(kDialogId), owner, KeepsItsOwnFocusProc, 0), IDCANCEL);
    // Shows that the handler ran with a dialog open and saw a real focus window.
    EXPECT_TRUE(focused);
}

TEST_F(DialogTest, TheOwnerIgnoresInputWhileTheDialogIsOpen) {
    RunDialog({[this](HWND) {
                   // Drops what was recorded while the box opened. The clicks below aim at the
                   // owner's child, at (100, 100) and 50 x 20 in size, and at the owner's bare
                   // area, so both must be blocked.
                   MessageLog().clear();
                   headless::Click(owner, 110, 105);
                   headless::Click(owner, 10, 10);
                   headless::Key(owner, 'A', 0, 'a');
                   headless::RequestClose(owner);
                   EXPECT_TRUE(Recorded({WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR, WM_CLOSE}).empty());
               },
               [](HWND d) { headless::Key(d, VK_ESCAPE); }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(IsWindow(owner));
}

TEST_F(DialogTest, AQuitDuringTheDialogEndsItAndReachesTheOuterLoop) {
    // No EndDialog is called. The modal loop must stop on the quit message, return 0 and pass the
    // quit on, so that the outer GetMessageA still returns FALSE with the exit code 3.
    RunDialog({[](HWND) { PostQuitMessage(3); }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(headless::TopLevelWindows(), std::vector<HWND>{owner});
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, HWND(), 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DialogTest, DestroyingTheOwnerEndsTheDialog) {
    // The box belongs to the owner and goes with it. That RunDialog returns at all shows that the
    // modal loop noticed.
    RunDialog({[this](HWND) { DestroyWindow(owner); }});
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_TRUE(headless::TopLevelWindows().empty());
}

TEST_F(DialogTest, AMissingTemplateFails) {
    // First a missing id under a known instance, then a known id under an unregistered one. Both
    // give -1, which cannot be mistaken for a button id.
    EXPECT_EQ(DialogBoxParamA(kInstance, MAKEINTRESOURCEA(999), owner, AboutProc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(HINSTANCE(5u), MAKEINTRESOURCEA(kDialogId), owner, AboutProc, 0), -1);
}

// ---- accelerators ----

class AcceleratorTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        accelerators = LoadAcceleratorsA(kInstance, MAKEINTRESOURCEA(kAcceleratorId));
        // The base fixture's hook would answer the accelerator's command by opening the About box.
        // It is removed so that these tests only record the command.
        SetMessageHook(nullptr);
    }

    // The program's loop: offer each message to the table for the message's own window.
    void UseProgramLoop() {
        // A nonzero result means the key was turned into a command. The filter then reports the
        // message as taken, so it is not dispatched as a key too.
        headless::SetPumpFilter([this](MSG* m) { return TranslateAcceleratorA(m->hwnd, accelerators, m) != 0; });
    }

    std::vector<RecordedMessage> Commands() { return Recorded({WM_COMMAND}); }

    HACCEL accelerators;
};

TEST_F(AcceleratorTest, CharacterAcceleratorsWithAltMatchTheTypedCharacter) {
    UseProgramLoop();
    // The 0xDB row uses another key but types the same character, which shows that the Alt entries
    // match characters and not keys. Ctrl+S passes no character and must match by key alone.
    struct Case {
        const char* what;
        WORD key;
        int mods;
        char typed;
        size_t commands;
    } cases[] = {
        {"Alt+? on a US keyboard", VK_OEM_2, headless::kAlt | headless::kShift, '?', 1},
        {"Alt+/", VK_OEM_2, headless::kAlt, '/', 1},
        {"Alt+? on a layout with ? elsewhere", 0xDB, headless::kAlt | headless::kShift, '?', 1},
        {"? without Alt", VK_OEM_2, headless::kShift, '?', 0},
        {"Alt with another character", 'Q', headless::kAlt, 'q', 0},
        {"Ctrl+S", 'S', headless::kCtrl, 0, 1},
        {"S alone", 'S', 0, 's', 0},
    };
    for (const Case& c : cases) {
        MessageLog().clear();
        headless::Key(owner, c.key, c.mods, c.typed);
        auto commands = Commands();
        ASSERT_EQ(commands.size(), c.commands) << c.what;
        if (c.commands) {
            EXPECT_EQ(commands[0].window, owner) << c.what;
            EXPECT_EQ(HIWORD(commands[0].wParam), 1) << c.what << ": from an accelerator";
        }
    }
}

TEST_F(AcceleratorTest, TheCommandGoesOnlyToTheWindowTheKeyWasFor) {
    // With a button focused the program's loop sends the command to the button, not the owner.
    UseProgramLoop();
    SetFocus(child);
    MessageLog().clear();
    // The key is given to the owner, but the focused child receives it, so the message's own
    // window, and with it the command's target, is the child.
    headless::Key(owner, VK_OEM_2, headless::kAlt, '/');
    auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].window, child);
    // A table offered for one window does not translate another window's keys.
    headless::SetPumpFilter([this](MSG* m) { return TranslateAcceleratorA(owner, accelerators, m) != 0; });
    MessageLog().clear();
    headless::Key(owner, VK_OEM_2, headless::kAlt, '/');
    EXPECT_TRUE(Commands().empty());
    SetFocus(owner);
    // The same filter now works, because the focus is on the window it names. The log was just
    // found empty, so the single command comes from this key.
    headless::Key(owner, VK_OEM_2, headless::kAlt, '/');
    EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(AcceleratorTest, UnknownTablesTranslateNothing) {
    MSG m;
    m.hwnd = owner;
    m.message = WM_SYSCHAR;
    m.wParam = '?';
    // Bit 29 of lParam says that Alt was held, which an FALT entry needs in order to match.
    m.lParam = LPARAM(1) << 29;
    EXPECT_EQ(TranslateAcceleratorA(owner, HACCEL(), &m), 0);
    EXPECT_EQ(TranslateAcceleratorA(owner, HACCEL(424242u), &m), 0);
    EXPECT_EQ(TranslateAcceleratorA(owner, accelerators, nullptr), 0);
    // The same message with the real table does translate, so the zeros above come from the bad
    // handles and the null message and not from the key.
    EXPECT_EQ(TranslateAcceleratorA(owner, accelerators, &m), 1);
}

// ---- resources ----

TEST_F(DialogTest, ResourcesLoadFromTheRegisteredTable) {
    char buffer[4];
    // Four bytes hold three characters and the terminator, so the string is cut to fit and the
    // returned length is 3, without the terminator.
    EXPECT_EQ(LoadStringA(kInstance, 103, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "orv");
    EXPECT_EQ(LoadStringA(kInstance, 1, buffer, sizeof buffer), 0);
    // A missing string empties the buffer, so the earlier "orv" cannot be taken for a result.
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(LoadIconA(kInstance, MAKEINTRESOURCEA(107)));
    EXPECT_FALSE(LoadIconA(kInstance, MAKEINTRESOURCEA(108)));
    // With a null instance the standard icons and cursors are asked for, which need no registered
    // table.
    EXPECT_TRUE(LoadIconA(HINSTANCE(), IDI_APPLICATION));
    EXPECT_TRUE(LoadCursorA(HINSTANCE(), IDC_ARROW));
    EXPECT_FALSE(LoadAcceleratorsA(kInstance, MAKEINTRESOURCEA(1)));
    EXPECT_TRUE(GetModuleHandleA(nullptr));

    // Taken before the loads, so the final comparison shows that both bitmaps were released,
    // whatever else is alive.
    int bitmapsBefore = gdi::LiveObjects().bitmaps;
    HBITMAP a = LoadImageA(kInstance, MAKEINTRESOURCEA(129), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    HBITMAP b = LoadImageA(kInstance, MAKEINTRESOURCEA(129), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_TRUE(a);
    EXPECT_NE(a, b) << "each load is a new bitmap";
    const Surface* s = gdi::BitmapSurface(a);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 3);
    // Rows are three pixels wide, so row 1 starts at the fourth value and its third pixel is 6.
    EXPECT_EQ(s->Row(1)[2], 6u);
    DeleteObject(a);
    DeleteObject(b);
    EXPECT_EQ(gdi::LiveObjects().bitmaps, bitmapsBefore);
    EXPECT_FALSE(LoadImageA(kInstance, MAKEINTRESOURCEA(130), IMAGE_BITMAP, 0, 0, 0));
}

}  // namespace
