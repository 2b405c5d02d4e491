#include "platform/hosts/wayland/stale_areas.h"

#include <algorithm>
#include <cstdint>

namespace win {

namespace {

int64_t Size(const Area& a) { return int64_t(a.w) * int64_t(a.h); }

Area Join(const Area& a, const Area& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return Area{x0, y0, x1 - x0, y1 - y0};
}

// Two areas are one when their joint rectangle covers no more than the two do apart: one
// holds the other, or they overlap or touch along a shared edge.
bool JoinsCheaply(const Area& a, const Area& b) { return Size(Join(a, b)) <= Size(a) + Size(b); }

}  // namespace

void StaleAreas::Add(Area area) {
    const int x0 = std::max(0, area.x), y0 = std::max(0, area.y);
    const int x1 = std::min(width_, area.x + area.w), y1 = std::min(height_, area.y + area.h);
    if (x1 <= x0 || y1 <= y0) return;
    Area joined{x0, y0, x1 - x0, y1 - y0};
    // A joint area may now join one that it did not before: until nothing joins.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < areas_.size(); ++i) {
            if (!JoinsCheaply(areas_[i], joined)) continue;
            joined = Join(areas_[i], joined);
            areas_.erase(areas_.begin() + std::ptrdiff_t(i));
            again = true;
            break;
        }
    }
    areas_.push_back(joined);
    if (areas_.size() > kMaxAreas) AddWhole();
}

void StaleAreas::AddAll(const std::vector<Area>& areas) {
    for (const Area& a : areas) Add(a);
}

}  // namespace win
