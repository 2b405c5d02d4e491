#pragma once
// A short list of rectangles that changed since the last present. A rectangle already
// covered is dropped; when the list is full the pair whose union grows least is joined.
#include <vector>

#include "platform/handles.h"

namespace win {

class DirtyRects {
public:
    static constexpr size_t kMaxRects = 8;

    void Add(const RECT& rect);
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }

private:
    std::vector<RECT> rects_;
};

}  // namespace win
