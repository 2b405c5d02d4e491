// The Wayland host's frame buffers: the areas a buffer still lacks, and the memory shared
// with the compositor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/hosts/wayland/shm_frames.h"
#include "platform/hosts/wayland/stale_areas.h"

namespace {

using win::Area;
using win::StaleAreas;

struct AreasCase {
    const char* name;
    std::vector<Area> added;
    std::vector<Area> expected;
};

// A 100 x 80 buffer.
const AreasCase kAreasCases[] = {
    {"one area stays as it is", {{10, 10, 20, 5}}, {{10, 10, 20, 5}}},
    {"an area is clipped to the buffer", {{-5, 70, 20, 30}}, {{0, 70, 15, 10}}},
    {"an area outside the buffer adds nothing", {{100, 0, 10, 10}, {0, -10, 10, 10}}, {}},
    {"an empty area adds nothing", {{5, 5, 0, 9}}, {}},
    {"the same area twice is one", {{1, 2, 3, 4}, {1, 2, 3, 4}}, {{1, 2, 3, 4}}},
    {"an area inside another is taken in", {{0, 0, 50, 50}, {10, 10, 5, 5}}, {{0, 0, 50, 50}}},
    {"an area around others takes them in", {{10, 10, 5, 5}, {30, 30, 5, 5}, {0, 0, 50, 50}}, {{0, 0, 50, 50}}},
    {"neighbours along an edge join", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
    {"overlapping areas of one height join", {{0, 0, 10, 10}, {5, 0, 10, 10}}, {{0, 0, 15, 10}}},
    {"areas far apart stay apart", {{0, 0, 10, 10}, {50, 50, 10, 10}}, {{0, 0, 10, 10}, {50, 50, 10, 10}}},
    {"a diagonal neighbour stays apart", {{0, 0, 10, 10}, {10, 10, 10, 10}}, {{0, 0, 10, 10}, {10, 10, 10, 10}}},
    {"an area bridging two joins all three",
     {{0, 0, 10, 10}, {20, 0, 10, 10}, {10, 0, 10, 10}},
     {{0, 0, 30, 10}}},
};

TEST(StaleAreasTest, JoinsClipsAndDropsAsTheCasesSay) {
    for (const AreasCase& c : kAreasCases) {
        StaleAreas areas(100, 80);
        areas.AddAll(c.added);
        EXPECT_EQ(areas.Areas(), c.expected) << c.name;
    }
}

// A buffer the compositor holds while many small, scattered changes are drawn keeps a
// short list, and every changed pixel is still in it.
TEST(StaleAreasTest, ManyScatteredAreasEndInTheWholeBuffer) {
    StaleAreas areas(744, 805);
    std::vector<Area> added;
    for (int i = 0; i < 200; ++i) added.push_back(Area{(i * 37) % 700, (i * 53) % 780, 3, 2});
    for (const Area& a : added) {
        areas.Add(a);
        ASSERT_LE(areas.Areas().size(), StaleAreas::kMaxAreas);
    }
    EXPECT_EQ(areas.Areas(), (std::vector<Area>{{0, 0, 744, 805}}));
}

TEST(StaleAreasTest, TheCapKeepsEveryChangedPixel) {
    StaleAreas areas(100, 100);
    std::vector<Area> added;
    for (size_t i = 0; i < StaleAreas::kMaxAreas; ++i) added.push_back(Area{int(i % 4) * 25, int(i / 4) * 25, 2, 2});
    areas.AddAll(added);
    ASSERT_EQ(areas.Areas().size(), StaleAreas::kMaxAreas) << "apart, as many areas as the cap";
    areas.Add(Area{90, 90, 3, 3});
    EXPECT_EQ(areas.Areas(), (std::vector<Area>{{0, 0, 100, 100}}));
}

// The memory the compositor maps: reserved (a write never finds no page, which would be
// SIGBUS) and sealed against resizing by either side.
TEST(FrameMemoryTest, IsReservedAndSealed) {
    const size_t bytes = 744 * 805 * 4 * 2;
    const int fd = win::CreateFrameMemory(bytes);
    ASSERT_GE(fd, 0);
    struct stat st{};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(size_t(st.st_size), bytes);
    EXPECT_GE(size_t(st.st_blocks) * 512, bytes) << "the pages are not reserved";
    const int seals = fcntl(fd, F_GET_SEALS);
    EXPECT_EQ(seals & (F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL), F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    EXPECT_NE(ftruncate(fd, off_t(bytes / 2)), 0) << "the memory can shrink under the compositor";
    EXPECT_NE(ftruncate(fd, off_t(bytes * 2)), 0) << "the memory can grow";
    close(fd);
}

}  // namespace
