// Each panel's draw and a whole clock tick in the headless host, warm and with the caches
// evicted, beside the memcpy/memset of the pixels a tick writes, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "app/DemoApp.h"
#include "app/WinMain.h"
#include "bench/tick_baseline.h"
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
    const uint64_t pixelsBefore = gdi::PixelsWritten().Total();
    for (auto _ : state) {
        KeepResetValues(iteration++);
        demoApp.OnClockTick();
        benchmark::ClobberMemory();
    }
    state.counters["allocs/tick"] = double(allocations.load() - before) / double(std::max(1L, iteration));
    state.counters["pixels/tick"] = double(gdi::PixelsWritten().Total() - pixelsBefore) / double(std::max(1L, iteration));
    // The scroll thumbs' repaints are the message loop's work, not the tick's.
    headless::Pump();
}
BENCHMARK(BM_ClockTick);

// Reads a buffer twice the size of the last-level cache, so the next iteration starts with
// the caches as the running program finds them 20 ms after its last tick.
void EvictCaches() {
    static std::vector<uint8_t> sweep(size_t(64) << 20, 1);
    uint64_t sum = 0;
    for (size_t i = 0; i < sweep.size(); i += 64) sum += sweep[i];
    benchmark::DoNotOptimize(sum);
}

// Each cold iteration is one tick after an eviction, which takes milliseconds outside the timing.
constexpr int kColdIterations = 400;
// A slept iteration takes two tick periods of 20 ms.
constexpr int kSleptIterations = 150;

void BM_ClockTickCold(benchmark::State& state) {
    EnsureStarted();
    long iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KeepResetValues(iteration++);
        EvictCaches();
        state.ResumeTiming();
        demoApp.OnClockTick();
        benchmark::ClobberMemory();
    }
    headless::Pump();
}
BENCHMARK(BM_ClockTickCold)->Iterations(kColdIterations);

// The pixels a tick writes, moved by memset and memcpy alone (bench/tick_baseline.h): the
// window's rows compared first as a tick's copies do, or copied plainly.
void BM_ClockTickBaseline(benchmark::State& state, tickbaseline::WindowStep window) {
    tickbaseline::Buffers buffers(window);
    for (auto _ : state) {
        buffers.Run();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * tickbaseline::PixelsOf().Total() * 4);
}
BENCHMARK_CAPTURE(BM_ClockTickBaseline, compare, tickbaseline::WindowStep::CompareAndCopy);
BENCHMARK_CAPTURE(BM_ClockTickBaseline, copy, tickbaseline::WindowStep::Copy);

void BM_ClockTickColdBaseline(benchmark::State& state, tickbaseline::WindowStep window) {
    tickbaseline::Buffers buffers(window);
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        buffers.Run();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * tickbaseline::PixelsOf().Total() * 4);
}
BENCHMARK_CAPTURE(BM_ClockTickColdBaseline, compare, tickbaseline::WindowStep::CompareAndCopy)->Iterations(kColdIterations);
BENCHMARK_CAPTURE(BM_ClockTickColdBaseline, copy, tickbaseline::WindowStep::Copy)->Iterations(kColdIterations);

// The tick and its baselines in alternation, each after the same preparation, so that the load
// other tenants of a shared machine put on it falls on all alike: the separate figures above
// move by a third from run to run there, the ratio of these medians by a few hundredths. After
// a 20 ms sleep, as the running program ticks, the processor has run other work in between
// and lost more than an eviction takes (address translations, branch history, the code): that
// figure is the one that predicts the program's CPU.
enum class Before { Nothing, Eviction, TickPeriodAsleep };

void Prepare(Before before) {
    if (before == Before::Eviction) EvictCaches();
    if (before == Before::TickPeriodAsleep) {
        const timespec period{0, 20'000'000};
        nanosleep(&period, nullptr);
    }
}

template <class Work>
int64_t NanosecondsOf(Work&& work) {
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    work();
    benchmark::ClobberMemory();
    clock_gettime(CLOCK_MONOTONIC, &b);
    return int64_t(b.tv_sec - a.tv_sec) * 1'000'000'000 + (b.tv_nsec - a.tv_nsec);
}

double Median(std::vector<int64_t> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return double(v[v.size() / 2]);
}

void TickAgainstBaseline(benchmark::State& state, Before before) {
    EnsureStarted();
    tickbaseline::Buffers compared(tickbaseline::WindowStep::CompareAndCopy);
    tickbaseline::Buffers copied(tickbaseline::WindowStep::Copy);
    std::vector<int64_t> tick, baseline, copyBaseline;
    long iteration = 0;
    for (auto _ : state) {
        KeepResetValues(iteration++);
        Prepare(before);
        tick.push_back(NanosecondsOf([] { demoApp.OnClockTick(); }));
        Prepare(before);
        baseline.push_back(NanosecondsOf([&] { compared.Run(); }));
        Prepare(before);
        copyBaseline.push_back(NanosecondsOf([&] { copied.Run(); }));
    }
    state.counters["tick_us"] = Median(tick) / 1000;
    state.counters["baseline_us"] = Median(baseline) / 1000;
    state.counters["ratio"] = Median(tick) / std::max(1.0, Median(baseline));
    state.counters["copy_baseline_us"] = Median(copyBaseline) / 1000;
    state.counters["copy_ratio"] = Median(tick) / std::max(1.0, Median(copyBaseline));
    headless::Pump();
}

void BM_ClockTickPaired(benchmark::State& state) { TickAgainstBaseline(state, Before::Nothing); }
BENCHMARK(BM_ClockTickPaired)->Iterations(3000);
void BM_ClockTickPairedCold(benchmark::State& state) { TickAgainstBaseline(state, Before::Eviction); }
BENCHMARK(BM_ClockTickPairedCold)->Iterations(kColdIterations / 2);
void BM_ClockTickPairedAfterSleep(benchmark::State& state) { TickAgainstBaseline(state, Before::TickPeriodAsleep); }
BENCHMARK(BM_ClockTickPairedAfterSleep)->Iterations(kSleptIterations);

}  // namespace
