#pragma once
// A short list of rectangles that changed since the last present, fed by every write of the
// window's contexts. Rectangles that overlap are merged into one; when the list is full the
// pair whose union grows least is joined, so the bounding box is the last resort.
#include <vector>

#include "platform/gdi.h"
#include "platform/handles.h"

namespace win {

class DirtyRects final : public gdi::DrawnSink {
public:
    static constexpr size_t kMaxRects = 8;

    void Add(const RECT& rect);
    void Drawn(const RECT& rect) override { Add(rect); }
    void Clear() { rects_.clear(); }
    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }

private:
    void Insert(RECT rect);
    void JoinClosestPair();

    std::vector<RECT> rects_;
};

}  // namespace win
