// Two shared-memory buffers per window. Their release events travel on a queue of our own,
// so that waiting for a free buffer never dispatches input or configure events.
#include "platform/hosts/wayland/shm_frames.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace win {

namespace {

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;  // the compositor still reads it
    StaleAreas stale;   // what changed since this buffer was last filled

    Buffer(int width, int height) : stale(width, height) { stale.AddWhole(); }
};

void Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
constexpr wl_buffer_listener kBufferListener = {Released};

}  // namespace

int CreateFrameMemory(size_t bytes) {
    const int fd = memfd_create("orvale-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    const int reserved = posix_fallocate(fd, 0, off_t(bytes));
    if (reserved != 0 || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        const int error = reserved != 0 ? reserved : errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

struct ShmFrames::State {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr;
    wl_shm_pool* pool = nullptr;
    void* memory = MAP_FAILED;
    size_t bytes = 0;
    int width = 0, height = 0;
    std::vector<Buffer> buffers;

    ~State() {
        for (Buffer& b : buffers) {
            if (b.buffer) wl_buffer_destroy(b.buffer);
        }
        if (pool) wl_shm_pool_destroy(pool);
        if (memory != MAP_FAILED) munmap(memory, bytes);
        if (queue) wl_event_queue_destroy(queue);
    }
};

ShmFrames::ShmFrames() = default;
ShmFrames::~ShmFrames() = default;

std::unique_ptr<ShmFrames> ShmFrames::Start(wl_display* display, wl_shm* shm, wl_surface* surface, int width,
                                            int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto state = std::make_unique<State>();
    state->display = display;
    state->surface = surface;
    state->width = width;
    state->height = height;
    state->queue = wl_display_create_queue(display);
    if (!state->queue) return nullptr;
    const size_t one = size_t(width) * size_t(height) * 4;
    state->bytes = 2 * one;
    if (state->bytes > size_t(INT32_MAX)) return nullptr;
    const int fd = CreateFrameMemory(state->bytes);
    if (fd < 0) return nullptr;
    state->memory = mmap(nullptr, state->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // The pool and its buffers are made on our queue, so their events come to us alone.
    auto* wrapped = static_cast<wl_shm*>(wl_proxy_create_wrapper(shm));
    if (wrapped && state->memory != MAP_FAILED) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), state->queue);
        state->pool = wl_shm_create_pool(wrapped, fd, int32_t(state->bytes));
    }
    if (wrapped) wl_proxy_wrapper_destroy(wrapped);
    close(fd);
    if (!state->pool) return nullptr;
    state->buffers.reserve(2);
    for (int i = 0; i < 2; ++i) {
        Buffer& b = state->buffers.emplace_back(width, height);
        b.pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(state->memory) + size_t(i) * one);
        b.buffer = wl_shm_pool_create_buffer(state->pool, int32_t(size_t(i) * one), width, height, width * 4,
                                             WL_SHM_FORMAT_XRGB8888);
        if (!b.buffer) return nullptr;
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    }
    auto frames = std::unique_ptr<ShmFrames>(new ShmFrames);
    frames->state_ = std::move(state);
    return frames;
}

int ShmFrames::Width() const { return state_->width; }
int ShmFrames::Height() const { return state_->height; }

void ShmFrames::Forget() {
    for (Buffer& b : state_->buffers) b.stale.AddWhole();
}

bool ShmFrames::Present(const uint32_t* pixels, size_t stride, const std::vector<Area>& changed) {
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
    for (Buffer& b : s.buffers) b.stale.AddAll(changed);
    // Both buffers held by the compositor: this frame's changes wait for the next present.
    if (!target) return false;
    Buffer& b = *target;
    for (const Area& r : b.stale.Areas()) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            std::memcpy(b.pixels + size_t(y) * size_t(s.width) + size_t(r.x), pixels + size_t(y) * stride + size_t(r.x),
                        size_t(r.w) * 4);
        }
    }
    b.busy = true;
    wl_surface_attach(s.surface, b.buffer, 0, 0);
    for (const Area& r : b.stale.Areas()) wl_surface_damage_buffer(s.surface, r.x, r.y, r.w, r.h);
    wl_surface_commit(s.surface);
    wl_display_flush(s.display);
    b.stale.Clear();
    return true;
}

}  // namespace win
