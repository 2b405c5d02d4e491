#include "platform/user/dirty_rects.h"

#include <algorithm>
#include <cstdint>

namespace win {
namespace {

bool Covers(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

RECT Join(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

int64_t Area(const RECT& r) { return int64_t(r.right - r.left) * int64_t(r.bottom - r.top); }

}  // namespace

void DirtyRects::Add(const RECT& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    for (const RECT& r : rects_) {
        if (Covers(r, rect)) return;
    }
    std::erase_if(rects_, [&](const RECT& r) { return Covers(rect, r); });
    rects_.push_back(rect);
    while (rects_.size() > kMaxRects) {
        size_t bestA = 0, bestB = 1;
        int64_t bestGrowth = INT64_MAX;
        for (size_t a = 0; a < rects_.size(); ++a) {
            for (size_t b = a + 1; b < rects_.size(); ++b) {
                int64_t growth = Area(Join(rects_[a], rects_[b])) - Area(rects_[a]) - Area(rects_[b]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        RECT joined = Join(rects_[bestA], rects_[bestB]);
        rects_.erase(rects_.begin() + long(bestB));
        rects_.erase(rects_.begin() + long(bestA));
        std::erase_if(rects_, [&](const RECT& r) { return Covers(joined, r); });
        rects_.push_back(joined);
    }
}

}  // namespace win
