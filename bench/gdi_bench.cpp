// Raster primitives beside the memcpy / memset of the same rows in the same run, so
// each figure can be read as a ratio to what the memory system allows: large areas, and
// small cache-resident ones where the cost of a call shows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/glyph_blend.h"

namespace {

constexpr int kFrameWidth = 744;
constexpr int kFrameHeight = 805;

// A memory context with its own bitmap.
struct Canvas {
    HDC dc;
    HBITMAP bitmap, previous;
    Canvas(int width, int height) {
        dc = CreateCompatibleDC(HDC());
        bitmap = CreateCompatibleBitmap(dc, width, height);
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// A window-sized frame and a context drawing into all of it, as a window context does.
struct Frame {
    Surface surface{kFrameWidth, kFrameHeight, PixelBuffer(size_t(kFrameWidth) * kFrameHeight)};
    HDC dc = gdi::CreateSurfaceDC(&surface, POINT{}, RECT{0, 0, kFrameWidth, kFrameHeight});
    ~Frame() { DeleteDC(dc); }
};

void CountBytes(benchmark::State& state, int width, int height) {
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * int64_t(sizeof(uint32_t)));
}

// Source canvas of width x height copied to (40, 10) of a window frame.
void BM_BitBltSrcCopy(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    Canvas source(width, height);
    Frame frame;
    const int x = width < kFrameWidth ? 40 : 0, y = height < kFrameHeight ? 10 : 0;
    for (auto _ : state) {
        BitBlt(frame.dc, x, y, width, height, source.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height);
}

// Counts the rectangles a window context reports.
struct CountingSink final : gdi::DrawnSink {
    int64_t rects = 0;
    void Drawn(const RECT&) override { ++rects; }
};

// A panel's picture (145 x 380) copied into a window, which stores and reports only the
// pixels that differ: range 0 copies the picture the window already shows (a tape that did
// not move), range 1 alternates two pictures that differ everywhere.
void BM_BitBltIntoWindow(benchmark::State& state) {
    constexpr int kWidth = 145, kHeight = 380;
    const bool changing = state.range(0) != 0;
    Canvas dark(kWidth, kHeight), light(kWidth, kHeight);
    PatBlt(light.dc, 0, 0, kWidth, kHeight, WHITENESS);
    Surface surface{kFrameWidth, kFrameHeight, PixelBuffer(size_t(kFrameWidth) * kFrameHeight)};
    CountingSink sink;
    HDC window = gdi::CreateSurfaceDC(&surface, POINT{}, RECT{0, 0, kFrameWidth, kFrameHeight}, &sink);
    bool lightNext = true;
    for (auto _ : state) {
        HDC source = changing && lightNext ? light.dc : dark.dc;
        lightNext = !lightNext;
        BitBlt(window, 40, 10, kWidth, kHeight, source, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    DeleteDC(window);
    state.counters["rects/copy"] = benchmark::Counter(double(sink.rects) / double(state.iterations()));
    CountBytes(state, kWidth, kHeight);
}

// The same rows moved by memcpy between buffers of the same strides.
void BM_MemcpyRows(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<uint32_t> source(size_t(width) * height, 1);
    std::vector<uint32_t> frame(size_t(kFrameWidth) * kFrameHeight);
    const int x = width < kFrameWidth ? 40 : 0, y = height < kFrameHeight ? 10 : 0;
    for (auto _ : state) {
        for (int row = 0; row < height; ++row) {
            std::memcpy(&frame[size_t(y + row) * kFrameWidth + x], &source[size_t(row) * width], size_t(width) * 4);
        }
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height);
}

void BM_PatBlt(benchmark::State& state, DWORD rop) {
    const int width = int(state.range(0)), height = int(state.range(1));
    Canvas canvas(width, height);
    HBRUSH brush = CreateSolidBrush(RGB(80, 75, 75));
    HBRUSH old = SelectObject(canvas.dc, brush);
    for (auto _ : state) {
        PatBlt(canvas.dc, 0, 0, width, height, rop);
        benchmark::ClobberMemory();
    }
    SelectObject(canvas.dc, old);
    DeleteObject(brush);
    CountBytes(state, width, height);
}

void BM_MemsetRows(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (auto _ : state) {
        for (int row = 0; row < height; ++row) std::memset(&pixels[size_t(row) * width], 0x4B, size_t(width) * 4);
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height);
}

// Draws `text` as the tapes draw their labels (12 px bold, right-aligned on the baseline),
// once to warm the glyph cache and then once per iteration.
void TextOutLoop(benchmark::State& state, const char* text) {
    Canvas canvas(145, 380);
    LOGFONTA lf;
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectA(&lf);
    HFONT old = SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(253, 252, 215));
    SetTextAlign(canvas.dc, TA_RIGHT | TA_BASELINE);
    const int length = int(std::strlen(text));
    TextOutA(canvas.dc, 84, 197, text, length);
    for (auto _ : state) {
        TextOutA(canvas.dc, 84, 197, text, length);
        benchmark::ClobberMemory();
    }
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

void BM_TextOutCached(benchmark::State& state) { TextOutLoop(state, "12345"); }

// One 16 x 16 glyph's coverage (a ramp through every level) blended into a frame.
void BM_GlyphBlend16(benchmark::State& state) {
    constexpr int kSide = 16;
    std::vector<uint8_t> coverage(kSide * kSide);
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = uint8_t(i);
    std::vector<uint32_t> frame(size_t(kFrameWidth) * kFrameHeight, 0x00646460u);
    for (auto _ : state) {
        for (int row = 0; row < kSide; ++row)
            gdi::detail::BlendCoverageRow(&frame[size_t(10 + row) * kFrameWidth + 40], &coverage[size_t(row) * kSide], kSide,
                                          0x00FDFCD7u);
        benchmark::ClobberMemory();
    }
    CountBytes(state, kSide, kSide);
}

// What a call costs before it touches a pixel: a 1 x 1 copy, and text of one blank glyph.
void BM_CallOverheadBitBlt(benchmark::State& state) {
    Canvas source(1, 1);
    Frame frame;
    for (auto _ : state) {
        BitBlt(frame.dc, 40, 10, 1, 1, source.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
}

void BM_CallOverheadTextOutA(benchmark::State& state) { TextOutLoop(state, " "); }

}  // namespace

BENCHMARK(BM_BitBltSrcCopy)->Args({87, 18})->Args({145, 380})->Args({kFrameWidth, kFrameHeight});
BENCHMARK(BM_BitBltIntoWindow)->Arg(0)->Arg(1);
BENCHMARK(BM_MemcpyRows)->Args({16, 16})->Args({87, 18})->Args({145, 380})->Args({kFrameWidth, kFrameHeight});
BENCHMARK_CAPTURE(BM_PatBlt, PatCopy, PATCOPY)->Args({145, 380});
BENCHMARK_CAPTURE(BM_PatBlt, PatInvert, PATINVERT)->Args({145, 380});
BENCHMARK(BM_MemsetRows)->Args({145, 380});
BENCHMARK(BM_TextOutCached);
BENCHMARK(BM_GlyphBlend16);
BENCHMARK(BM_CallOverheadBitBlt);
BENCHMARK(BM_CallOverheadTextOutA);
