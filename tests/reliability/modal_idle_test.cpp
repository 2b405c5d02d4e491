// Input that a test injects while a modal loop waits (from the idle handler) must be able
// to end the dialog: the About box closed by Escape has to leave its modal loop.
#include <gtest/gtest.h>

#include "app/DemoApp.h"
#include "app_session.h"
#include "platform/host.h"

namespace {

TEST(ModalIdle, EscapeFromTheIdleHandlerEndsTheAboutBox) {
    std::string error;
    ASSERT_TRUE(reliability::StartProgram(&error)) << error;
    HWND main = reliability::MainWindow();

    int idleCalls = 0;
    bool hiddenButOpen = false;
    headless::SetIdleHandler([&] {
        HWND dialog = reliability::OpenDialog();
        if (!dialog) return false;
        if (++idleCalls == 1) {
            headless::Key(dialog, VK_ESCAPE, 0, 0x1B);
            return true;
        }
        // The dialog has ended (hidden) yet its loop is still waiting: end the run.
        hiddenButOpen = !IsWindowVisible(dialog);
        return false;
    });
    headless::Key(main, VK_OEM_2, headless::kAlt | headless::kShift, '?');
    headless::SetIdleHandler(nullptr);

    EXPECT_GE(idleCalls, 1) << "Alt+? did not open the About box";
    EXPECT_EQ(idleCalls, 1) << "the modal loop kept waiting after Escape ended the dialog"
                            << (hiddenButOpen ? " (the dialog was hidden but still open)" : "");
    EXPECT_EQ(reliability::OpenDialog(), HWND());
    EXPECT_TRUE(reliability::CloseProgram());
    reliability::StopHost();
}

}  // namespace
