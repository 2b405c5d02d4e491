// Animated WebP as the documents use it: every pixel comes back exactly, and the timeline a
// viewer sees is kept even where the encoder merges unchanged frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/support/picture_files.h"

namespace {

constexpr int kWidth = 37;
constexpr int kHeight = 11;

// Neighbouring colours that a lossy encoder would blend: every channel differs per pixel.
Surface Pattern(uint32_t seed) {
    Surface s;
    s.width = kWidth;
    s.height = kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s.pixels.push_back((seed * 2654435761u + uint32_t(x) * 40503u + uint32_t(y) * 9973u) & 0x00FFFFFFu);
    return s;
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + name)).string();
}

struct Shown {
    Surface frame;
    int endMs;
};

std::vector<Shown> ReadAll(const std::string& path) {
    tooling::WebpAnimationReader reader;
    EXPECT_TRUE(reader.Open(path.c_str())) << reader.Problem();
    std::vector<Shown> shown;
    while (reader.HasMore()) {
        Shown next;
        EXPECT_TRUE(reader.Next(&next.frame, &next.endMs)) << reader.Problem();
        shown.push_back(std::move(next));
    }
    return shown;
}

TEST(WebpAnimation, FramesComeBackPixelForPixelOnTheirTimeline) {
    const Surface a = Pattern(1), b = Pattern(2);
    const std::string path = TempPath("-frames.webp");
    tooling::WebpAnimationWriter writer;
    ASSERT_TRUE(writer.Add(a, 40));
    ASSERT_TRUE(writer.Add(a, 40));  // unchanged: may only lengthen the first
    ASSERT_TRUE(writer.Add(b, 60));
    ASSERT_TRUE(writer.Finish(path.c_str())) << writer.Problem();

    const std::vector<Shown> shown = ReadAll(path);
    std::filesystem::remove(path);
    ASSERT_FALSE(shown.empty());
    // What is on screen at 0, 40 and 80 ms, and when the last frame ends.
    const auto at = [&shown](int ms) -> const Surface& {
        for (const Shown& s : shown)
            if (ms < s.endMs)
                return s.frame;
        return shown.back().frame;
    };
    EXPECT_TRUE(tooling::SamePixels(at(0), a));
    EXPECT_TRUE(tooling::SamePixels(at(40), a));
    EXPECT_TRUE(tooling::SamePixels(at(80), b));
    EXPECT_EQ(shown.back().endMs, 140);
}

TEST(WebpAnimation, FailuresAreReported) {
    tooling::WebpAnimationWriter empty;
    EXPECT_FALSE(empty.Finish(TempPath("-none.webp").c_str()));
    EXPECT_FALSE(empty.Problem().empty());

    tooling::WebpAnimationWriter unwritable;
    ASSERT_TRUE(unwritable.Add(Pattern(3), 20));
    EXPECT_FALSE(unwritable.Finish("/nonexistent-folder/x.webp"));
    EXPECT_NE(unwritable.Problem().find("cannot write"), std::string::npos);

    tooling::WebpAnimationReader reader;
    EXPECT_FALSE(reader.Open("/nonexistent-folder/x.webp"));
    const std::string notWebp = TempPath("-text.webp");
    std::FILE* file = std::fopen(notWebp.c_str(), "w");
    std::fputs("not a picture", file);
    std::fclose(file);
    EXPECT_FALSE(reader.Open(notWebp.c_str()));
    EXPECT_FALSE(reader.HasMore());
    std::filesystem::remove(notWebp);
}

}  // namespace
