// The program at device scale N against its own N = 1 picture: outside the text cells every
// device pixel is the N = 1 pixel it lies in; text is drawn at full resolution inside the
// scaled cells. Clicks land at N times their N = 1 position; the About box scales too.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/case_names.h"
#include "support/pixels.h"
#include "platform/gdi.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kTicks = 25;
constexpr COLORREF kProbeA = RGB(0, 0, 0);
constexpr COLORREF kProbeB = RGB(255, 255, 255);

Surface Copy(const Surface& s) {
    Surface out;
    out.width = s.width;
    out.height = s.height;
    out.pixels.resize(size_t(s.width) * size_t(s.height));
    for (int y = 0; y < s.height; ++y) std::copy_n(s.Row(y), s.width, out.pixels.begin() + ptrdiff_t(y) * s.width);
    return out;
}

// What a scenario does after start-up at device scale `scale`; clicks go to device pixels.
using Scenario = std::function<void(int scale)>;

void ClickScaled(HWND control, int scale) {
    const POINT centre = appfixture::CentreInMain(control);
    headless::Click(demoApp.mainWindow, scale * centre.x, scale * centre.y);
}

// The main window's picture, and the About box's when `about` is set, after the scenario.
struct Pictures {
    Surface main;
    Surface about;
};

Pictures Render(int scale, const Scenario& scenario, bool about, std::optional<COLORREF> probe = std::nullopt) {
    gdi::SetDeviceScale(scale);
    gdi::SetTextCellProbe(probe);
    Pictures out;
    EXPECT_TRUE(appfixture::StartApp());
    scenario(scale);
    headless::Pump();
    out.main = Copy(appfixture::MainPicture());
    if (about) {
        int idleCalls = 0;
        headless::SetIdleHandler([&]() {
            const std::vector<HWND> tops = headless::TopLevelWindows();
            if (++idleCalls > 20 || tops.size() != 2) return false;
            out.about = Copy(headless::Framebuffer(tops[1]));
            headless::Key(tops[1], VK_ESCAPE);
            return true;
        });
        SendMessageA(demoApp.mainWindow, WM_COMMAND, IDM_ABOUT, 0);  // the menu's About, whatever has the focus
        headless::SetIdleHandler(nullptr);
    }
    appfixture::StopApp();
    gdi::SetTextCellProbe(std::nullopt);
    gdi::SetDeviceScale(1);
    return out;
}

// Pixels inside a text cell at N = 1: they differ between two renders whose text cells are
// filled in two different colours.
std::vector<bool> TextCells(const Surface& a, const Surface& b) {
    std::vector<bool> cells(a.pixels.size());
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = a.pixels[i] != b.pixels[i];
    return cells;
}

struct Comparison {
    long outsideMismatches = 0;  // device pixels outside the cells that differ from their N = 1 pixel
    long textRedrawn = 0;        // device pixels inside the cells that do
    long cellPixels = 0;
};

Comparison CompareScaled(const Surface& one, const std::vector<bool>& cells, const Surface& scaled, int scale) {
    Comparison c;
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
            const size_t logical = size_t(y / scale) * size_t(one.width) + size_t(x / scale);
            const bool differs = scaled.Row(y)[x] != one.pixels[logical];
            if (cells[logical]) {
                ++c.cellPixels;
                c.textRedrawn += differs;
            } else {
                c.outsideMismatches += differs;
            }
        }
    }
    return c;
}

void ExpectScaledPicture(const Surface& one, const Surface& probeA, const Surface& probeB, const Surface& scaled,
                         int scale, const std::string& name) {
    ASSERT_GT(one.width, 0) << name;
    ASSERT_EQ(scaled.width, one.width * scale);
    ASSERT_EQ(scaled.height, one.height * scale);
    PictureOnFailure keep(scaled, name);
    PictureOnFailure keepOne(one, name + "_n1");
    const Comparison c = CompareScaled(one, TextCells(probeA, probeB), scaled, scale);
    EXPECT_EQ(c.outsideMismatches, 0) << name << ": device pixels outside the text cells that are not their N = 1 pixel";
    EXPECT_GT(c.cellPixels, 0) << name << ": no text cells found";
    // Text drawn from the outline at N x its size, not its N = 1 pixels enlarged.
    EXPECT_GT(c.textRedrawn, c.cellPixels / 50) << name << ": text looks enlarged, not rasterized at the device size";
}

struct ScaleCase {
    std::string name;
    int scale;
    Scenario scenario;
    bool about;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

void PressPresetAndTick(HWND DemoApp::*button, int scale) {
    ClickScaled(demoApp.*button, scale);
    headless::Run(kTicks * demoApp.flight.tickInterval);
}

std::vector<ScaleCase> Cases() {
    const Scenario startup = [](int) {};
    const Scenario reset = [](int scale) { PressPresetAndTick(&DemoApp::resetButton, scale); };
    const Scenario stress = [](int scale) { PressPresetAndTick(&DemoApp::stressButton, scale); };
    // Start clicked at its scaled position must start the clock: the picture then moves.
    const Scenario start = [](int scale) {
        ClickScaled(demoApp.startButton, scale);
        headless::Run(kTicks * demoApp.flight.tickInterval);
    };
    return {
        {"startup_2", 2, startup, true},
        {"reset_2", 2, reset, false},
        {"stress_2", 2, stress, false},
        {"start_clicked_2", 2, start, false},
        {"stress_3", 3, stress, true},
    };
}

class DeviceScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(DeviceScale, PictureIsTheScaledOneOutsideTextCells) {
    const ScaleCase& k = GetParam();
    const Pictures one = Render(1, k.scenario, k.about);
    const Pictures probeA = Render(1, k.scenario, k.about, kProbeA);
    const Pictures probeB = Render(1, k.scenario, k.about, kProbeB);
    const Pictures scaled = Render(k.scale, k.scenario, k.about);
    ExpectScaledPicture(one.main, probeA.main, probeB.main, scaled.main, k.scale, "main");
    if (k.about) ExpectScaledPicture(one.about, probeA.about, probeB.about, scaled.about, k.scale, "about");
}

INSTANTIATE_TEST_SUITE_P(States, DeviceScale, testing::ValuesIn(Cases()),
                         CaseByName());

// The clock runs after Start is clicked at its scaled position, and stays put without the click.
TEST(DeviceScaleInput, StartClickedAtTwiceItsPositionRunsTheClock) {
    gdi::SetDeviceScale(2);
    ASSERT_TRUE(appfixture::StartApp());
    const Surface before = Copy(appfixture::MainPicture());
    headless::Run(kTicks * demoApp.flight.tickInterval);
    EXPECT_EQ(Copy(appfixture::MainPicture()).pixels, before.pixels) << "the clock ran before Start";
    ClickScaled(demoApp.startButton, 2);
    headless::Run(kTicks * demoApp.flight.tickInterval);
    EXPECT_NE(Copy(appfixture::MainPicture()).pixels, before.pixels) << "Start clicked at (2x, 2y) did not start the clock";
    appfixture::StopApp();
    gdi::SetDeviceScale(1);
}

}  // namespace
