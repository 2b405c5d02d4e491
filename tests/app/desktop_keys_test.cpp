// The keys people expect of a desktop program: Ctrl+Q quits, F1 shows the guide (and says
// why when it cannot), wherever the keyboard is in the main window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Guide.h"
#include "platform/shell.h"
#include "resources/ResourceIds.h"
#include "support/app_fixture.h"

using namespace appfixture;

namespace {

constexpr char kCtrlQ = 0x11;  // the character Ctrl+Q types

class DesktopKeysTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        shell::SetDocumentOpener([this](const std::string& path, std::string* problem) {
            opened.push_back(path);
            *problem = viewerProblem;
            return viewerProblem.empty();
        });
    }
    void TearDown() override {
        // The opener captured this fixture, so it is removed before the base class takes the
        // program down and the fixture object goes.
        shell::SetDocumentOpener(nullptr);
        AppTest::TearDown();
    }
    std::vector<std::string> opened;
    std::string viewerProblem;  // what the viewer says; empty: it started
};

TEST_F(DesktopKeysTest, CtrlQClosesTheProgramWhereverTheKeyboardIs) {
    for (HWND focus : {app.startButton, app.scrollBars[1], Main()}) {
        SetFocus(focus);
        headless::Key(Main(), 'Q', headless::kAlt, 'q');
        headless::Key(Main(), 'Q', 0, 'q');
        // An assertion that stops the test, because the next turn sets the focus and sends keys to
        // the same window.
        ASSERT_TRUE(IsWindow(Main())) << "Q without Ctrl closed the program";
    }
    // Ctrl+Q ends the window, so it can be tried from just one control here, one the loop above
    // did not use.
    SetFocus(app.scrollBars[2]);
    headless::Key(Main(), 'Q', headless::kCtrl, kCtrlQ);
    EXPECT_FALSE(IsWindow(Main())) << "Ctrl+Q left the window open";
}

TEST_F(DesktopKeysTest, F1OpensTheGuideWithoutABox) {
    for (HWND focus : {Main(), app.resetButton, app.scrollBars[3]}) {
        SetFocus(focus);
        headless::Key(Main(), VK_F1);
        // One top-level window is the main window alone; a message box would make it two.
        EXPECT_EQ(headless::TopLevelWindows().size(), 1u) << "a box opened though the viewer started";
        EXPECT_EQ(GetFocus(), focus) << "the keyboard stays where it was";
    }
    // One request per focus in the loop; it must hold before opened[0] is read.
    ASSERT_EQ(opened.size(), 3u) << "F1 did not ask for the guide each time";
    const std::filesystem::path guide = opened[0];
    EXPECT_EQ(guide.filename(), "GUIDE.md");
    EXPECT_TRUE(std::filesystem::is_regular_file(guide)) << guide;
    EXPECT_TRUE(guide.is_absolute()) << guide;
}

TEST_F(DesktopKeysTest, F1SaysWhyWhenNoViewerStarts) {
    viewerProblem = "xdg-open could not be started (No such file or directory)";
    std::string shown;
    int idleCalls = 0;
    // Installed before F1 is sent, since the box has to be read and dismissed while that key call
    // is still running.
    headless::SetIdleHandler([&] {
        if (++idleCalls > 20) return false;  // a box that does not close must not hang the test
        const HWND box = OpenDialog();
        if (!box) return false;
        // The text is copied out before Escape, because the control goes away with its box.
        shown = WindowText(GetDlgItem(box, IDC_NO_GUIDE_REASON));
        headless::Key(box, VK_ESCAPE, 0, '\x1b');
        return true;
    });
    headless::Key(Main(), VK_F1);
    headless::SetIdleHandler(nullptr);
    EXPECT_EQ(shown, viewerProblem) << "the box did not give the viewer's reason";
    EXPECT_EQ(headless::TopLevelWindows().size(), 1u) << "the box did not close";
    EXPECT_TRUE(IsWindow(Main()));
}

// Where the guide is found, from where the program runs.
TEST(GuidePath, InstalledFirstThenTheCheckout) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("orvale-guide-" + std::to_string(getpid()));
    const auto put = [&](const fs::path& file) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "# guide\n";
    };
    put("usr/share/doc/orvale/GUIDE.md");
    put("checkout/docs/GUIDE.md");
    fs::create_directories(root / "checkout/build");
    fs::create_directories(root / "bare/bin");
    fs::create_directories(root / "wrong/share/doc/orvale/GUIDE.md");  // a folder, not the guide
    fs::create_directories(root / "wrong/bin");
    // No program file is created, and usr/bin is not either, so the results must not depend on
    // those existing.
    const struct {
        const char* program;
        const char* guide;  // empty: none
    } cases[] = {
        {"usr/bin/orvale", "usr/share/doc/orvale/GUIDE.md"},
        {"checkout/build/orvale", "checkout/docs/GUIDE.md"},
        {"bare/bin/orvale", ""},
        {"wrong/bin/orvale", ""},
    };
    for (const auto& c : cases) {
        // An empty guide has to stay an empty string: root / "" would give the root path with a
        // trailing separator.
        const std::string expected = *c.guide ? (root / c.guide).string() : std::string();
        EXPECT_EQ(GuidePath((root / c.program).string()), expected) << c.program;
    }
    EXPECT_EQ(GuidePath(""), "");
    fs::remove_all(root);
}

}  // namespace
