// Input that a test injects while a modal loop waits (from the idle handler) must be able
// to end the dialog: the About box closed by Escape has to leave its modal loop.
#include <gtest/gtest.h>

#include "app/DemoApp.h"
#include "invariants.h"
#include "support/app_fixture.h"
#include "platform/host.h"

namespace {

TEST(ModalIdle, EscapeFromTheIdleHandlerEndsTheAboutBox) {
    std::string error;
    ASSERT_TRUE(appfixture::StartApp(&error)) << error;
    HWND main = demoApp.mainWindow;

    int idleCalls = 0;
    bool hiddenButOpen = false;
    headless::SetIdleHandler([&] {
        HWND dialog = appfixture::OpenDialog();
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
    EXPECT_EQ(appfixture::OpenDialog(), HWND());
    EXPECT_TRUE(appfixture::CloseMain());
    appfixture::StopApp();
}

}  // namespace
