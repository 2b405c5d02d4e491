#pragma once
// Frames to a Wayland surface through two shared-memory buffers: only what changed is
// copied and damaged (shm_frames.cpp).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/hosts/wayland/stale_areas.h"

struct wl_display;
struct wl_shm;
struct wl_surface;

namespace win {

// A memory file of `bytes` for the compositor to read: its pages reserved up front (a copy
// into it never meets a full memory with SIGBUS) and its size sealed (neither side can shrink
// it under the other's mapping). -1 with errno set on failure.
int CreateFrameMemory(size_t bytes);

class ShmFrames {
public:
    // Null where the buffers cannot be made.
    static std::unique_ptr<ShmFrames> Start(wl_display* display, wl_shm* shm, wl_surface* surface, int width,
                                            int height);
    ~ShmFrames();
    ShmFrames(const ShmFrames&) = delete;
    ShmFrames& operator=(const ShmFrames&) = delete;

    int Width() const;
    int Height() const;
    // Copies what changed (and what a buffer missed since it was last shown) into a free
    // buffer, attaches and commits it. False when the compositor holds both buffers: the
    // changes are kept for the next call.
    bool Present(const uint32_t* pixels, size_t stride, const std::vector<Area>& changed);
    // The surface lost its buffer (unmapped): the next present fills a buffer whole.
    void Forget();

    struct State;

private:
    ShmFrames();
    std::unique_ptr<State> state_;
};

}  // namespace win
