#pragma once
// The areas of a frame buffer that must be copied again before it is shown: overlapping and
// neighbouring areas are joined, and past a few of them the whole buffer is taken, so that a
// buffer the compositor holds for long costs a bounded list and a bounded copy.
#include <cstddef>
#include <vector>

namespace win {

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Area&) const = default;
};

class StaleAreas {
public:
    static constexpr size_t kMaxAreas = 16;

    StaleAreas(int width, int height) : width_(width), height_(height) {}
    // Adds `area` clipped to the buffer; an empty one adds nothing.
    void Add(Area area);
    void AddAll(const std::vector<Area>& areas);
    void AddWhole() { areas_.assign(1, Area{0, 0, width_, height_}); }
    void Clear() { areas_.clear(); }
    const std::vector<Area>& Areas() const { return areas_; }

private:
    int width_, height_;
    std::vector<Area> areas_;
};

}  // namespace win
