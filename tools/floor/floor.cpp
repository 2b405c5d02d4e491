// The floor of tools/perf.sh: every 20 ms, on absolute deadlines, the memsets and memcpys of a
// whole clock tick's pixels at the Reset situation (bench/tick_steps.h) between buffers of the
// tick's sizes, and nothing else: no drawing, no window system. Whatever the program costs
// beyond this is its own. The buffers come from the program's own pixel memory
// (platform/gdi/pixel_memory.cpp: 2 MB blocks advised for huge pages from 16 KB on, the heap
// below, a mapping of its own for the window). --scale N multiplies every size and position by N.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bench/tick_steps.h"
#include "platform/gdi.h"

namespace {

using namespace tickbaseline;

// Every tick, however few pixels the program draws in one: the pixels of a full Reset tick.
static_assert(PixelsOf().Total() == 351503, "the floor writes the pixels of a full tick at the Reset situation");

constexpr long kPeriodNs = 20'000'000;

class Tick {
public:
    explicit Tick(int scale) : scale_(scale) {
        for (int i = 0; i < kBuffers; ++i) {
            const size_t bytes = Width(Buffer(i)) * size_t(kSizes[i].height) * size_t(scale) * 4;
            buffers_[i] = static_cast<char*>(gdi::AllocatePixelMemory(bytes));
            std::memset(buffers_[i], 0x64, bytes);  // every page present before the first tick
        }
    }

    void Run() {
        const size_t s = size_t(scale_);
        for (const Step& step : kTick) {
            const size_t rowBytes = size_t(step.w) * s * 4;
            switch (step.op) {
                case Op::Fill:
                    for (size_t row = 0; row < size_t(step.h) * s; ++row) std::memset(At(step.to, step.x, step.y, row), 0xE6, rowBytes);
                    break;
                case Op::Run:
                    std::memset(At(step.to, step.x, step.y, 0), 0xE6, rowBytes * size_t(step.h) * s);
                    break;
                case Op::Copy:
                    for (size_t row = 0; row < size_t(step.h) * s; ++row)
                        std::memcpy(At(step.to, step.x, step.y, row), At(step.from, 0, step.fromY, row), rowBytes);
                    break;
            }
        }
        asm volatile("" ::: "memory");  // the stores are the point: none may be left out
    }

private:
    size_t Width(Buffer b) const { return size_t(kSizes[b].width) * size_t(scale_); }
    char* At(Buffer b, int x, int y, size_t row) const {
        const size_t s = size_t(scale_);
        return buffers_[b] + ((size_t(y) * s + row) * Width(b) + size_t(x) * s) * 4;
    }

    int scale_;
    char* buffers_[kBuffers] = {};
};

int Usage(const char* message) {
    std::fprintf(stderr, "orvale_perf_floor: %s\nusage: orvale_perf_floor [--scale 1..4]\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: orvale_perf_floor [--scale 1..4]\n"
                        "Every 20 ms, the memset/memcpy of one clock tick's pixels; runs until stopped.\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--scale") != 0) return Usage("unknown argument");
        if (++i == argc) return Usage("--scale needs a value");
        const char* v = argv[i];
        if (v[0] < '1' || v[0] > '4' || v[1] != '\0') return Usage("--scale takes 1, 2, 3 or 4");
        scale = v[0] - '0';
    }
    Tick tick(scale);
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (;;) {
        tick.Run();
        deadline.tv_nsec += kPeriodNs;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_nsec -= 1'000'000'000;
            ++deadline.tv_sec;
        }
        // A deadline already past moves to now: one tick at once, no burst to catch up.
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec > deadline.tv_nsec))
            deadline = now;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
}
