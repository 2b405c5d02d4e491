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

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};
