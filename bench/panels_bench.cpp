// Each panel's draw and a whole clock tick in the headless host, beside the memcpy/memset
// of the pixels a tick has to write, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/DemoApp.h"
#include "app/WinMain.h"
#include "platform/host.h"
#include "platform/resources.h"
#include "resources/ResourceTable.h"

// Counts heap allocations so the per-frame figure can be reported beside the times.
namespace {
std::atomic<long> allocations{0};
}  // namespace

// None of the replacements is inlined: the compiler would otherwise see malloc paired with
// operator delete (or free with operator new) and warn.
__attribute__((noinline)) void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The program started once, up to its message loop, and kept for every benchmark.
void EnsureStarted() {
    static bool started = [] {
        host::StartHeadless();
        const HINSTANCE instance = GetModuleHandleA(nullptr);
        RegisterResourceTable(instance, &ProgramResources());
        const bool ok = StartApplication(instance, SW_SHOWNORMAL);
        headless::Pump();
        return ok;
    }();
    if (!started)
        std::abort();
}

// The clock moves the airspeed and altitude on; put them back now and then so every
// iteration draws the Reset situation rather than a tape parked at its limit.
void KeepResetValues(long iteration) {
    if (iteration % 256 == 0) {
        demoApp.flight.airspeed = 390.0f;
        demoApp.flight.altitude = 25000.0f;
    }
}

void BM_DrawPanel(benchmark::State& state) {
    EnsureStarted();
    const int panel = int(state.range(0));
    HDC dc = GetDC(demoApp.panelWindows[panel]);
    long iteration = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        KeepResetValues(iteration++);
        demoApp.DrawPanel(panel, dc);
        benchmark::ClobberMemory();
    }
    state.counters["allocs/frame"] = double(allocations.load() - before) / double(std::max(1L, iteration));
    ReleaseDC(demoApp.panelWindows[panel], dc);
}
BENCHMARK(BM_DrawPanel)->DenseRange(0, 3);

void BM_ClockTick(benchmark::State& state) {
    EnsureStarted();
    long iteration = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        KeepResetValues(iteration++);
        demoApp.OnClockTick();
        benchmark::ClobberMemory();
    }
    state.counters["allocs/tick"] = double(allocations.load() - before) / double(std::max(1L, iteration));
    // The scroll thumbs' repaints are the message loop's work, not the tick's.
    headless::Pump();
}
BENCHMARK(BM_ClockTick);

// 32-bit pixel buffers of the sizes a tick reads and writes.
struct Buffer {
    int width;
    int height;
    std::vector<uint32_t> pixels;
    Buffer(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0x00646460u) {}
    uint32_t* Row(int y) { return pixels.data() + size_t(y) * size_t(width); }
};

void Copy(Buffer& to, int x, int y, Buffer& from, int fromY, int width, int height) {
    for (int row = 0; row < height; ++row)
        std::memcpy(to.Row(y + row) + x, from.Row(fromY + row), size_t(width) * sizeof(uint32_t));
}

void Fill(Buffer& to, int x, int y, int width, int height, uint32_t pixel) {
    for (int row = 0; row < height; ++row)
        std::fill_n(to.Row(y + row) + x, width, pixel);
}

// The block fills and copies of one tick, without any of the drawing between them.
void BM_ClockTickBaseline(benchmark::State& state) {
    Buffer window(744, 805);
    Buffer airspeed(145, 380);
    Buffer altitude(59, 362);
    Buffer readout(87, 18);
    Buffer tapePicture(59, 362);
    Buffer altitudePicture(59, 362);
    Buffer boxPicture(87, 18);
    Buffer scale(53, 3916);
    constexpr uint32_t kGrey = 0x00E6E6E6u;
    for (auto _ : state) {
        // Panel 0: the light grey fill, the tape picture, the copy to the panel.
        Fill(airspeed, 0, 0, 145, 380, kGrey);
        Copy(airspeed, 40, 10, tapePicture, 0, 59, 362);
        Copy(window, 0, 2, airspeed, 0, 145, 378);
        // Panel 1: the picture, the two windows of the scale, the copy.
        Copy(airspeed, 40, 10, tapePicture, 0, 59, 362);
        Copy(airspeed, 43, 13, scale, 1800, 53, 167);
        Copy(airspeed, 43, 203, scale, 1990, 53, 166);
        Copy(window, 0, 427, airspeed, 0, 145, 378);
        // Panel 2: the picture, the copy, the box erased, composed and put on the panel.
        Copy(altitude, 0, 0, altitudePicture, 0, 59, 362);
        Copy(window, 644, 12, altitude, 0, 59, 362);
        Fill(window, 557, 100, 87, 18, kGrey);
        Fill(readout, 0, 0, 87, 18, 0x00FFFFFFu);
        Copy(readout, 0, 0, boxPicture, 0, 87, 18);
        Copy(window, 557, 120, readout, 0, 87, 18);
        // Panel 3: the picture and the copy.
        Copy(altitude, 0, 0, altitudePicture, 0, 59, 362);
        Copy(window, 644, 437, altitude, 0, 59, 362);
        benchmark::ClobberMemory();
    }
    const int64_t pixels = 145 * 380 + 2 * (59 * 362 + 145 * 378) + 53 * 333 + 4 * 59 * 362 + 4 * 87 * 18;
    state.SetBytesProcessed(int64_t(state.iterations()) * pixels * 4);
}
BENCHMARK(BM_ClockTickBaseline);

}  // namespace
