// Frames to a Wayland window without OpenGL: SDL 2.26 offers no window surface on Wayland,
// and its renderer would load a GL driver (on a machine without a GPU, a software rasteriser
// with a thread per core, ten times the memory and CPU). Instead the frames go into two
// shared-memory buffers attached to SDL's own wl_surface, only what changed copied and
// damaged. The buffers' events travel on a queue of our own, apart from SDL's.
#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/hosts/sdl/wayland_presenter.h"

namespace win {

namespace {

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;                // the compositor still reads it
    std::vector<SDL_Rect> stale;      // what changed since this buffer was last filled
    bool fresh = true;                // never filled: everything is stale
};

void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
constexpr wl_buffer_listener kBufferListener = {Released};

}  // namespace

struct WaylandPresenter::State {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr;
    wl_shm* shm = nullptr;
    wl_shm_pool* pool = nullptr;
    void* memory = MAP_FAILED;
    size_t bytes = 0;
    int width = 0, height = 0;
    Buffer buffers[2];

    ~State() {
        for (Buffer& b : buffers) {
            if (b.buffer) wl_buffer_destroy(b.buffer);
        }
        if (pool) wl_shm_pool_destroy(pool);
        if (shm) wl_shm_destroy(shm);
        if (memory != MAP_FAILED) munmap(memory, bytes);
        if (queue) wl_event_queue_destroy(queue);
    }
};

namespace {

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* state = static_cast<WaylandPresenter::State*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0 && !state->shm) {
        state->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}
void GlobalGone(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kRegistryListener = {Global, GlobalGone};

}  // namespace

WaylandPresenter::WaylandPresenter() = default;
WaylandPresenter::~WaylandPresenter() = default;

std::unique_ptr<WaylandPresenter> WaylandPresenter::Start(SDL_Window* window, int width, int height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND || width <= 0 || height <= 0) {
        return nullptr;
    }
    auto presenter = std::unique_ptr<WaylandPresenter>(new WaylandPresenter);
    auto state = std::make_unique<State>();
    state->display = info.info.wl.display;
    state->surface = info.info.wl.surface;
    state->queue = wl_display_create_queue(state->display);
    if (!state->queue) return nullptr;
    // The registry's proxy is made on our queue, so that SDL's dispatching never sees it.
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(state->display));
    if (!wrapped) return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), state->queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    if (!registry) return nullptr;
    wl_registry_add_listener(registry, &kRegistryListener, state.get());
    wl_display_roundtrip_queue(state->display, state->queue);
    wl_registry_destroy(registry);
    if (!state->shm) return nullptr;

    const size_t one = size_t(width) * size_t(height) * 4;
    state->bytes = 2 * one;
    const int fd = memfd_create("orvale-frames", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, off_t(state->bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    state->memory = mmap(nullptr, state->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    state->pool = state->memory == MAP_FAILED ? nullptr : wl_shm_create_pool(state->shm, fd, int32_t(state->bytes));
    close(fd);
    if (!state->pool) return nullptr;
    for (int i = 0; i < 2; ++i) {
        Buffer& b = state->buffers[i];
        b.pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(state->memory) + size_t(i) * one);
        b.buffer = wl_shm_pool_create_buffer(state->pool, int32_t(size_t(i) * one), width, height, width * 4,
                                             WL_SHM_FORMAT_XRGB8888);
        if (!b.buffer) return nullptr;
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    }
    state->width = width;
    state->height = height;
    presenter->state_ = std::move(state);
    return presenter;
}

int WaylandPresenter::Width() const { return state_->width; }
int WaylandPresenter::Height() const { return state_->height; }

bool WaylandPresenter::Present(const uint32_t* pixels, int stride, const std::vector<SDL_Rect>& changed) {
    State& s = *state_;
    wl_display_dispatch_queue_pending(s.display, s.queue);
    auto freeBuffer = [&s]() -> Buffer* {
        for (Buffer& b : s.buffers) {
            if (!b.busy) return &b;
        }
        return nullptr;
    };
    // A compositor gives a buffer back once it has the next one; a few answers to wait for
    // at most, never a repaint.
    Buffer* target = freeBuffer();
    for (int i = 0; i < 3 && !target; ++i) {
        if (wl_display_roundtrip_queue(s.display, s.queue) < 0) break;
        target = freeBuffer();
    }
    for (Buffer& b : s.buffers) {
        if (&b != target || !target) b.stale.insert(b.stale.end(), changed.begin(), changed.end());
    }
    // Both buffers held by the compositor: this frame's changes wait for the next present.
    if (!target) return false;
    Buffer& b = *target;
    std::vector<SDL_Rect> copy = b.fresh ? std::vector<SDL_Rect>{SDL_Rect{0, 0, s.width, s.height}} : b.stale;
    copy.insert(copy.end(), changed.begin(), changed.end());
    for (const SDL_Rect& r : copy) {
        const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        const int x1 = std::min(s.width, r.x + r.w), y1 = std::min(s.height, r.y + r.h);
        for (int y = y0; y < y1; ++y) {
            std::memcpy(b.pixels + size_t(y) * size_t(s.width) + size_t(x0),
                        pixels + size_t(y) * size_t(stride) + size_t(x0), size_t(x1 - x0) * 4);
        }
    }
    b.stale.clear();
    b.fresh = false;
    b.busy = true;
    wl_surface_attach(s.surface, b.buffer, 0, 0);
    for (const SDL_Rect& r : copy) wl_surface_damage_buffer(s.surface, r.x, r.y, r.w, r.h);
    wl_surface_commit(s.surface);
    wl_display_flush(s.display);
    return true;
}

}  // namespace win
