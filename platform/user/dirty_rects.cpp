/*
 * Keeps a bounded list of disjoint rectangles: Add drops empty input, Insert absorbs whatever the
 * new rectangle overlaps, and while the list exceeds kMaxRects JoinClosestPair replaces two
 * entries by their union, which goes back through Insert because it may overlap others.
 */
#include "platform/user/dirty_rects.h"

#include <algorithm>
#include <cstdint>

namespace win {
namespace {

// Strict comparisons keep rectangles that merely share an edge apart, such as 0 to 10 beside 10 to
// 20.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Join(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

int64_t Area(const RECT& r) { return int64_t(r.right - r.left) * int64_t(r.bottom - r.top); }

}  // namespace

void DirtyRects::Add(const RECT& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    Insert(rect);
    while (rects_.size() > kMaxRects) JoinClosestPair();
}

// Adds `rect`, first absorbing every rectangle it overlaps (a union can reach further ones).
void DirtyRects::Insert(RECT rect) {
    for (auto it = rects_.begin(); it != rects_.end();) {
        if (!Overlap(*it, rect)) {
            ++it;
            continue;
        }
        rect = Join(*it, rect);
        rects_.erase(it);
        it = rects_.begin();
    }
    rects_.push_back(rect);
}

void DirtyRects::JoinClosestPair() {
    size_t bestA = 0, bestB = 1;
    int64_t bestGrowth = INT64_MAX;
    for (size_t a = 0; a < rects_.size(); ++a) {
        for (size_t b = a + 1; b < rects_.size(); ++b) {
            // Two 10 by 10 squares at x 0 and 20 have a 30 by 10 union, a growth of 300 - 200 =
            // 100.
            const int64_t growth = Area(Join(rects_[a], rects_[b])) - Area(rects_[a]) - Area(rects_[b]);
            if (growth < bestGrowth) {
                bestGrowth = growth;
                bestA = a;
                bestB = b;
            }
        }
    }
    const RECT joined = Join(rects_[bestA], rects_[bestB]);
    // bestB is the larger index, so erasing it first leaves bestA valid.
    rects_.erase(rects_.begin() + long(bestB));
    rects_.erase(rects_.begin() + long(bestA));
    Insert(joined);
}

}  // namespace win
