#pragma once
// A pixel rectangle, y growing downwards, right and bottom exclusive. Passed by value.
#include <cstdint>

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    // Extents for copies, fills and bitmap sizes: the distance between the edges, whichever
    // way round they are given (taken in 64 bits, so no pair of edges overflows).
    constexpr int32_t Width() const { return Distance(left, right); }
    constexpr int32_t Height() const { return Distance(top, bottom); }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

private:
    static constexpr int32_t Distance(int32_t a, int32_t b) {
        const int64_t d = b >= a ? int64_t(b) - a : int64_t(a) - b;
        return d > INT32_MAX ? INT32_MAX : int32_t(d);
    }
};
