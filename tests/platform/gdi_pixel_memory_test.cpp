// Pixel memory: buffers carved from shared 2 MB blocks must never overlap, must be reused
// once freed, and a block must go back to the system with its last buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/gdi.h"

namespace {

constexpr size_t kKB = 1024;
constexpr size_t kMB = 1024 * kKB;

// A buffer filled with a pattern of its own, so that any overlap shows as a changed word.
struct Marked {
    PixelBuffer pixels;
    uint32_t seed;
    Marked(size_t words, uint32_t seed) : pixels(words), seed(seed) {
        for (size_t i = 0; i < words; ++i) pixels[i] = seed * 2654435761u + uint32_t(i);
    }
    bool Intact() const {
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != seed * 2654435761u + uint32_t(i)) return false;
        return true;
    }
};

uintptr_t Address(const PixelBuffer& b) { return reinterpret_cast<uintptr_t>(b.data()); }

TEST(PixelMemory, BuffersOfEverySizeAreAlignedAndKeepTheirPixels) {
    struct Case {
        size_t bytes;
        size_t alignment;
    };
    const Case cases[] = {
        {4 * kKB, alignof(uint32_t)},  // heap
        {16 * kKB, 64},                // the smallest carved from a block
        {215 * kKB, 64},               // a tape's drawing surface
        {810 * kKB, 64},               // the conventional airspeed tape's bitmap
        {2 * kMB, 64},                 // exactly one block
        {3 * kMB + 4 * kKB, 2 * kMB},  // a mapping of its own
    };
    std::vector<std::unique_ptr<Marked>> live;
    uint32_t seed = 1;
    for (const Case& c : cases) {
        live.push_back(std::make_unique<Marked>(c.bytes / 4, seed++));
        EXPECT_EQ(Address(live.back()->pixels) % c.alignment, 0u) << c.bytes << " bytes";
    }
    for (const auto& m : live) EXPECT_TRUE(m->Intact()) << m->pixels.size() * 4 << " bytes overwritten";
}

TEST(PixelMemory, BuffersShareABlockWhichIsReleasedWithTheLast) {
    ASSERT_EQ(gdi::PixelMemoryBlocks(), 0u) << "a test before this one kept a buffer";
    {
        PixelBuffer a(600 * kKB / 4), b(600 * kKB / 4), c(600 * kKB / 4);
        EXPECT_EQ(gdi::PixelMemoryBlocks(), 1u) << "1.8 MB fits one block";
        PixelBuffer d(600 * kKB / 4);
        EXPECT_EQ(gdi::PixelMemoryBlocks(), 2u);
        PixelBuffer small(4 * kKB / 4), own(3 * kMB / 4);
        EXPECT_EQ(gdi::PixelMemoryBlocks(), 2u) << "neither the small nor the large buffer takes a block";
    }
    EXPECT_EQ(gdi::PixelMemoryBlocks(), 0u);
}

TEST(PixelMemory, FreedSpaceIsReusedAndJoinedWithItsNeighbours) {
    auto a = std::make_unique<PixelBuffer>(500 * kKB / 4);
    auto b = std::make_unique<PixelBuffer>(500 * kKB / 4);
    auto c = std::make_unique<PixelBuffer>(500 * kKB / 4);
    PixelBuffer d(500 * kKB / 4);
    const uintptr_t where = Address(*a);
    a.reset();
    c.reset();
    b.reset();  // joins the space on both sides of it
    PixelBuffer joined(1500 * kKB / 4);
    EXPECT_EQ(Address(joined), where) << "the three freed buffers make one space";
    EXPECT_EQ(gdi::PixelMemoryBlocks(), 1u);
}

// Random allocations and frees of every size class; every live buffer must stay intact.
TEST(PixelMemory, RandomAllocationsNeverOverlap) {
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> words(1, 900 * kKB / 4);
    std::vector<std::unique_ptr<Marked>> live;
    for (uint32_t step = 0; step < 400; ++step) {
        if (!live.empty() && random() % 3 == 0) {
            const size_t victim = random() % live.size();
            ASSERT_TRUE(live[victim]->Intact()) << "step " << step;
            live.erase(live.begin() + std::ptrdiff_t(victim));
        } else {
            live.push_back(std::make_unique<Marked>(words(random), step));
        }
    }
    for (const auto& m : live) EXPECT_TRUE(m->Intact());
    live.clear();
    EXPECT_EQ(gdi::PixelMemoryBlocks(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
// Buffers carved from a block are checked as heap buffers are: a write past the end is caught.
TEST(PixelMemoryDeathTest, TheSanitizerCatchesAWritePastABuffer) {
    EXPECT_DEATH(
        {
            PixelBuffer buffer(64 * kKB / 4);
            volatile uint32_t* end = buffer.data() + buffer.size();
            *end = 1;
        },
        "use-after-poison");
}
#endif

}  // namespace
