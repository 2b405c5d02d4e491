#pragma once
// Frames to a Wayland window through shared-memory buffers on SDL's wl_surface
// (wayland_presenter.cpp); kept apart because the Wayland headers must not meet ours.
#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Rect;

namespace win {

class WaylandPresenter {
public:
    // Null where the window is not a Wayland one or the compositor offers no shared memory.
    static std::unique_ptr<WaylandPresenter> Start(SDL_Window* window, int width, int height);
    ~WaylandPresenter();
    WaylandPresenter(const WaylandPresenter&) = delete;
    WaylandPresenter& operator=(const WaylandPresenter&) = delete;

    int Width() const;
    int Height() const;
    // Copies what changed (and what a buffer missed since it was last shown) into a free
    // buffer and shows it. False when the compositor holds both buffers: the changes are
    // kept for the next call.
    bool Present(const uint32_t* pixels, int stride, const std::vector<SDL_Rect>& changed);

    struct State;

private:
    WaylandPresenter();
    std::unique_ptr<State> state_;
};

}  // namespace win
