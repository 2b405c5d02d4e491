// The glyph table built into the program holds every strike the program draws with: a strike
// missing from it would draw its text blank with a made-up advance.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "platform/gdi/glyph_source/glyph_table.h"
#include "platform/gdi/objects.h"
#include "resources/ResourceIds.h"
#include "support/app_fixture.h"

namespace {

namespace table = gdi::detail::glyph_table;
using FontKey = std::tuple<bool, int, int>;  // bold, em, quarter turns

constexpr unsigned char kFirstChar = 32, kLastChar = 126;

void AddLiveFonts(std::set<FontKey>& fonts) {
    auto& registry = gdi::detail::Registry().fonts;
    for (uint32_t handle : registry.Matching([](const gdi::detail::Font&) { return true; })) {
        const gdi::detail::Font* f = registry.Find(handle);
        fonts.insert({f->bold, f->em, f->quarterTurns});
    }
}

// Every font alive while the program runs at `scale`: after start-up, with the About box
// open, and after the Stress preset has run a while.
std::set<FontKey> FontsOfASession(int scale) {
    gdi::SetDeviceScale(scale);
    std::set<FontKey> fonts;
    EXPECT_TRUE(appfixture::StartApp());
    headless::Pump();
    AddLiveFonts(fonts);
    int idleCalls = 0;
    headless::SetIdleHandler([&]() {
        const std::vector<HWND> tops = headless::TopLevelWindows();
        if (++idleCalls > 20 || tops.size() != 2) return false;
        AddLiveFonts(fonts);
        headless::Key(tops[1], VK_ESCAPE);
        return true;
    });
    SendMessageA(demoApp.mainWindow, WM_COMMAND, IDM_ABOUT, 0);
    headless::SetIdleHandler(nullptr);
    EXPECT_GT(idleCalls, 0) << "the About box opened";
    SendMessageA(demoApp.mainWindow, WM_COMMAND, IDM_STRESS, 0);
    headless::Run(500);
    AddLiveFonts(fonts);
    appfixture::StopApp();
    gdi::SetDeviceScale(1);
    return fonts;
}

TEST(ProgramGlyphTable, HoldsEveryFontTheProgramDrawsWithAtEveryScale) {
    EXPECT_GE(table::kLargestScale, gdi::kMaxDeviceScale);
    for (int scale = 1; scale <= gdi::kMaxDeviceScale; ++scale) {
        const std::set<FontKey> fonts = FontsOfASession(scale);
        EXPECT_GE(fonts.size(), 3u) << "the program's fonts and the UI font";
        for (const auto& [bold, em, turns] : fonts) {
            // Text is laid out by the strike at em and inked by the one at em x scale.
            for (int size : {em, em * scale}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << (bold ? "bold" : "regular")
                                                << " em " << size << ", quarter turns " << turns);
                EXPECT_TRUE(table::FindStrike(bold, size)) << "no cell metrics";
                // A turned strike without glyphs of its own turns the upright ones.
                int missing = 0;
                for (int c = kFirstChar; c <= kLastChar; ++c) {
                    missing += !table::FindGlyph(bold, size, 0, static_cast<unsigned char>(c));
                }
                EXPECT_EQ(missing, 0) << "printable characters without a glyph";
            }
        }
    }
}

}  // namespace
