// Fills, block copies, lines, rectangles and single pixels. Every operation clips its
// rectangle once against the target and then runs plain row loops.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/objects.h"

namespace gdi::detail {
namespace {

uint32_t* RowAt(const Target& t, int x, int y) {
    return t.pixels + size_t(y) * t.stride + size_t(x);
}

// Four pixels at a time; unaligned loads and stores through memcpy compile to single moves.
using Quad = uint32_t __attribute__((vector_size(16)));

template <class Op>
void CombineRow(uint32_t* dst, const uint32_t* src, int width, Op op) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Quad d, s;
        std::memcpy(&d, dst + x, sizeof d);
        std::memcpy(&s, src + x, sizeof s);
        d = op(d, s);
        std::memcpy(dst + x, &d, sizeof d);
    }
    for (; x < width; ++x) dst[x] = op(dst[x], src[x]);
}

// Stores go through memcpy, which may write any object, so the pixels are only ever
// uint32_t to the compiler (a wide-character fill over them would break the aliasing rule).
// Eight pixels a store (32-byte stores where the processor has them): an unaligned store at
// each end of a row, aligned ones between, so that none of those straddles a cache line.
using Octet = uint32_t __attribute__((vector_size(32)));
#if defined(__x86_64__)
#define WIDE_STORES __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_STORES  // one build for targets without function versions (WebAssembly)
#endif

WIDE_STORES void FillBlock(uint32_t* first, size_t stride, int width, int height, uint32_t colour) {
    const Octet pattern = {colour, colour, colour, colour, colour, colour, colour, colour};
    for (int y = 0; y < height; ++y) {
        uint32_t* const row = first + size_t(y) * stride;
        if (width < 8) {
            for (int x = 0; x < width; ++x) row[x] = colour;
            continue;
        }
        uint32_t* const end = row + width;
        std::memcpy(row, &pattern, sizeof pattern);
        std::memcpy(end - 8, &pattern, sizeof pattern);
        uint32_t* p = row + ((sizeof pattern - reinterpret_cast<uintptr_t>(row) % sizeof pattern) % sizeof pattern) / 4;
        for (; end - p >= 32; p += 32) {
            std::memcpy(p, &pattern, sizeof pattern);
            std::memcpy(p + 8, &pattern, sizeof pattern);
            std::memcpy(p + 16, &pattern, sizeof pattern);
            std::memcpy(p + 24, &pattern, sizeof pattern);
        }
        for (; end - p >= 8; p += 8) std::memcpy(p, &pattern, sizeof pattern);
    }
}

void FillRows(const Target& t, const ClipRect& r, uint32_t colour) {
    if (r.Empty()) return;
    Touch(t, r);
    WriteCounts().filled += Area(r);
    FillBlock(RowAt(t, r.left, r.top), t.stride, r.right - r.left, r.bottom - r.top, colour);
}

WIDE_STORES void XorBlock(uint32_t* first, size_t stride, int width, int height, uint32_t colour) {
    const Octet pattern = {colour, colour, colour, colour, colour, colour, colour, colour};
    for (int y = 0; y < height; ++y) {
        uint32_t* const row = first + size_t(y) * stride;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            Octet d;
            std::memcpy(&d, row + x, sizeof d);
            d ^= pattern;
            std::memcpy(row + x, &d, sizeof d);
        }
        for (; x < width; ++x) row[x] ^= colour;
    }
}

void XorRows(const Target& t, const ClipRect& r, uint32_t colour) {
    if (r.Empty()) return;
    Touch(t, r);
    WriteCounts().inverted += Area(r);
    XorBlock(RowAt(t, r.left, r.top), t.stride, r.right - r.left, r.bottom - r.top, colour);
}

// A half-open extent starting at `at`; a negative size extends to the other side of it.
void Extent(int at, int size, int64_t& from, int64_t& to) {
    from = size < 0 ? int64_t(at) + size : at;
    to = size < 0 ? int64_t(at) : int64_t(at) + size;
}

void FillLogical(const Target& t, int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t colour) {
    FillRows(t, ClipLogical(t, left, top, right, bottom), colour);
}

// Pattern operations that need no source. False for an operation that is not one of them.
bool PatternOp(const Target& t, const ClipRect& r, DWORD rop, HBRUSH selected) {
    Objects& o = Registry();
    switch (rop) {
        case BLACKNESS: FillRows(t, r, 0x000000); return true;
        case WHITENESS: FillRows(t, r, 0xFFFFFF); return true;
        case PATCOPY:
        case PATINVERT: {
            const Brush* brush = o.brushes.FindSelected(selected.value);
            if (!brush || brush->hollow) return true;
            if (rop == PATCOPY) FillRows(t, r, brush->colour);
            else XorRows(t, r, brush->colour);
            return true;
        }
        default: return false;
    }
}

// Whether two rows hold the same pixels: one pass with no early exit, so that the loads of a
// row not in the cache are all under way at once.
WIDE_STORES bool SameRow(const uint32_t* a, const uint32_t* b, int width) {
    Octet differ = {};
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        Octet p, q;
        std::memcpy(&p, a + x, sizeof p);
        std::memcpy(&q, b + x, sizeof q);
        differ |= p ^ q;
    }
    uint32_t any = 0;
    for (; x < width; ++x) any |= a[x] ^ b[x];
    for (int i = 0; i < 8; ++i) any |= differ[i];
    return any == 0;
}

// The first and one past the last pixel where two rows that differ do.
void ChangedSpan(const uint32_t* dst, const uint32_t* src, int width, int& first, int& last) {
    first = 0;
    while (dst[first] == src[first]) ++first;
    last = width;
    while (dst[last - 1] == src[last - 1]) --last;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Overlaps(const RECT& a, const ClipRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Copies of at least this many pixels are remembered; a window keeps a few of them.
constexpr uint64_t kRememberedArea = 4096;
constexpr size_t kRememberedCopies = 8;

// What the last copy into exactly `r` left there, or null (a memory of it then made when the
// copy is large enough). Every other memory overlapping `r` is forgotten.
CopyMemory* MemoryOf(const Target& d, const ClipRect& r, bool& fresh) {
    std::vector<CopyMemory>& copies = *d.copies;
    const RECT rect{r.left, r.top, r.right, r.bottom};
    CopyMemory* found = nullptr;
    for (auto it = copies.begin(); it != copies.end();) {
        const bool same = SameRect(it->rect, rect) && it->window == d.pixels && it->stride == d.stride;
        if (same) found = &*it;
        if (!same && Overlaps(it->rect, r)) it = copies.erase(it);
        else ++it;
    }
    fresh = false;
    if (found || Area(r) < kRememberedArea) return found;
    if (copies.size() == kRememberedCopies) copies.erase(copies.begin());
    copies.push_back(CopyMemory{rect, d.pixels, d.stride, std::vector<uint32_t>(size_t(Area(r)))});
    fresh = true;
    return &copies.back();
}

// A copy into a window stores only the pixels that differ and reports only the rows that
// changed, so a picture that barely moved costs reads rather than writes, and the present
// sends only what changed. Rows are compared with what the last copy of the same rectangle
// left, in private memory, or else with the window itself. Rows changed a few rows apart are
// reported together.
void CopyChangedRows(const Target& d, const Target& s, const ClipRect& r, int64_t shiftX, int64_t shiftY) {
    constexpr int kJoinGap = 4;
    constexpr int kAhead = 4;  // rows prefetched ahead: what is compared is rarely in the cache
    const int width = r.right - r.left;
    bool fresh = false;
    CopyMemory* memory = MemoryOf(d, r, fresh);
    uint32_t* const kept = memory ? memory->pixels.data() : nullptr;
    const auto previous = [&](int y) -> uint32_t* {
        return kept && !fresh ? kept + size_t(y - r.top) * size_t(width) : RowAt(d, r.left, y);
    };
    ClipRect run{0, 0, 0, 0};
    bool open = false;
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* dst = RowAt(d, r.left, y);
        const uint32_t* src = RowAt(s, int(r.left + shiftX), int(y + shiftY));
        if (fresh) std::memcpy(kept + size_t(y - r.top) * size_t(width), src, size_t(width) * sizeof(uint32_t));
        if (y + kAhead < r.bottom) {
            const char* ahead = reinterpret_cast<const char*>(previous(y + kAhead));
            for (int b = 0; b < width * 4; b += 64) __builtin_prefetch(ahead + b);
        }
        uint32_t* const before = previous(y);
        if (SameRow(before, src, width)) continue;
        int first = 0, last = 0;
        ChangedSpan(before, src, width, first, last);
        std::memcpy(dst + first, src + first, size_t(last - first) * sizeof(uint32_t));
        if (before != dst) std::memcpy(before + first, src + first, size_t(last - first) * sizeof(uint32_t));
        const ClipRect row{r.left + first, y, r.left + last, y + 1};
        if (open && y - run.bottom <= kJoinGap) {
            run = {std::min(run.left, row.left), run.top, std::max(run.right, row.right), y + 1};
            continue;
        }
        if (open) Report(d, run);
        run = row;
        open = true;
    }
    if (open) Report(d, run);
}

void CopyRows(const Target& d, const Target& s, const ClipRect& r, int64_t shiftX, int64_t shiftY, DWORD rop) {
    const int width = r.right - r.left;
    WriteCounts().copied += Area(r);
    const bool overlap = d.pixels == s.pixels;
    if (d.sink && rop == SRCCOPY && !overlap) return CopyChangedRows(d, s, r, shiftX, shiftY);
    Touch(d, r);
    const bool upwards = overlap && shiftY < 0;  // source above: walk up so rows are read before written
    for (int i = 0; i < r.bottom - r.top; ++i) {
        const int y = upwards ? r.bottom - 1 - i : r.top + i;
        uint32_t* dst = RowAt(d, r.left, y);
        const uint32_t* src = RowAt(s, int(r.left + shiftX), int(y + shiftY));
        if (rop == SRCCOPY && !overlap) {
            std::memcpy(dst, src, size_t(width) * sizeof(uint32_t));
        } else if (rop == SRCCOPY) {
            std::memmove(dst, src, size_t(width) * sizeof(uint32_t));
        } else if (overlap && src < dst && src + width > dst) {
            for (int x = width - 1; x >= 0; --x) dst[x] &= src[x];  // backwards reads sources first
        } else {
            CombineRow(dst, src, width, [](auto d, auto s) { return d & s; });
        }
    }
}

// Lines: a w-pixel pen on a horizontal line at row y covers rows y - w/2 .. y - w/2 + w - 1
// (columns likewise for a vertical line); the end point is excluded along the line.
void StraightLine(const Target& t, const Pen& pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t lo = pen.width / 2;
    if (y0 == y1) {
        const int64_t left = x1 > x0 ? x0 : x1 + 1, right = x1 > x0 ? x1 : x0 + 1;
        FillLogical(t, left, y0 - lo, right, y0 - lo + pen.width, pen.colour);
    } else {
        const int64_t top = y1 > y0 ? y0 : y1 + 1, bottom = y1 > y0 ? y1 : y0 + 1;
        FillLogical(t, x0 - lo, top, x0 - lo + pen.width, bottom, pen.colour);
    }
}

// Rounds n / d to the nearest integer, halves upwards; d > 0.
int64_t RoundDiv(__int128 n, __int128 d) {
    __int128 q = (2 * n + d) / (2 * d);
    if ((2 * n + d) % (2 * d) < 0) --q;  // floor for negative numerators
    return int64_t(q);
}

// The logical coordinate of a device one, rounded down or up.
int64_t LogicalFloor(int64_t device, int scale) {
    return device >= 0 ? device / scale : -((-device + scale - 1) / scale);
}
int64_t LogicalCeil(int64_t device, int scale) { return -LogicalFloor(-device, scale); }

// Diagonal lines step along the longer axis; only the steps that can reach the clip are walked.
void DiagonalLine(const Target& t, const Pen& pen, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const int64_t steps = alongX ? std::llabs(dx) : std::llabs(dy);
    const int64_t lo = pen.width / 2;
    // Logical range of the major coordinate whose square can touch the clip.
    const int64_t major0 = alongX ? x0 : y0;
    const int64_t sign = (alongX ? dx : dy) > 0 ? 1 : -1;
    const int64_t clipLo = LogicalFloor(alongX ? t.clip.left - t.originX : t.clip.top - t.originY, t.scale) + lo - pen.width + 1;
    const int64_t clipHi = LogicalCeil(alongX ? t.clip.right - t.originX : t.clip.bottom - t.originY, t.scale) + lo - 1;
    int64_t kFrom = sign > 0 ? clipLo - major0 : major0 - clipHi;
    int64_t kTo = sign > 0 ? clipHi - major0 : major0 - clipLo;
    kFrom = std::max<int64_t>(kFrom, 0);
    kTo = std::min<int64_t>(kTo, steps - 1);
    const int64_t minorDelta = alongX ? dy : dx;
    const int64_t minor0 = alongX ? y0 : x0;
    for (int64_t k = kFrom; k <= kTo; ++k) {
        const int64_t major = major0 + sign * k;
        const int64_t minor = minor0 + RoundDiv(__int128(k) * minorDelta, steps);
        const int64_t x = alongX ? major : minor, y = alongX ? minor : major;
        FillLogical(t, x - lo, y - lo, x - lo + pen.width, y - lo + pen.width, pen.colour);
    }
}

}  // namespace

void ForgetCopies(std::vector<CopyMemory>& copies, const ClipRect& r) {
    std::erase_if(copies, [&](const CopyMemory& c) { return Overlaps(c.rect, r); });
}

}  // namespace gdi::detail

using namespace gdi::detail;

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    Context* context = nullptr;
    Target t;
    if (!ResolveTarget(dc, context, t)) return FALSE;
    int64_t left, right, top, bottom;
    Extent(x, width, left, right);
    Extent(y, height, top, bottom);
    return PatternOp(t, ClipLogical(t, left, top, right, bottom), rop, HBRUSH(context->brush));
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    Context* context = nullptr;
    Target d;
    if (!ResolveTarget(dst, context, d)) return FALSE;
    int64_t left, right, top, bottom;
    Extent(x, width, left, right);
    Extent(y, height, top, bottom);
    ClipRect r = ClipLogical(d, left, top, right, bottom);
    if (rop != SRCCOPY && rop != SRCAND) return PatternOp(d, r, rop, HBRUSH(context->brush));
    Target s;
    Context* source = nullptr;
    if (!ResolveTarget(src, source, s, Access::Source)) return FALSE;
    // Offset from each destination pixel to its source pixel; keep the part the source holds.
    int64_t srcLeft, srcTop, unused;
    Extent(srcX, width, srcLeft, unused);
    Extent(srcY, height, srcTop, unused);
    const int64_t shiftX = (srcLeft * s.scale + s.originX) - (left * d.scale + d.originX);
    const int64_t shiftY = (srcTop * s.scale + s.originY) - (top * d.scale + d.originY);
    const int64_t l = std::max<int64_t>(r.left, s.clip.left - shiftX);
    const int64_t tp = std::max<int64_t>(r.top, s.clip.top - shiftY);
    const int64_t rt = std::min<int64_t>(r.right, s.clip.right - shiftX);
    const int64_t b = std::min<int64_t>(r.bottom, s.clip.bottom - shiftY);
    if (l >= rt || tp >= b) return TRUE;
    CopyRows(d, s, ClipRect{int(l), int(tp), int(rt), int(b)}, shiftX, shiftY, rop);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH handle) {
    Context* context = nullptr;
    Target t;
    if (!rect || !ResolveTarget(dc, context, t)) return 0;
    const Brush* brush = Registry().brushes.Find(handle.value);
    if (!brush) return 0;
    if (!brush->hollow) FillLogical(t, rect->left, rect->top, rect->right, rect->bottom, brush->colour);
    return 1;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    Context* context = Registry().contexts.Find(dc.value);
    if (!context) return FALSE;
    if (previous) *previous = context->position;
    context->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    Context* context = nullptr;
    Target t;
    if (!ResolveTarget(dc, context, t)) return FALSE;
    const POINT from = context->position;
    context->position = {x, y};
    const Pen* pen = Registry().pens.FindSelected(context->pen);
    if (!pen || pen->null || (from.x == x && from.y == y)) return TRUE;
    if (from.x == x || from.y == y) StraightLine(t, *pen, from.x, from.y, x, y);
    else DiagonalLine(t, *pen, from.x, from.y, x, y);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Context* context = nullptr;
    Target t;
    if (!ResolveTarget(dc, context, t)) return FALSE;
    const int64_t l = std::min(left, right), r = std::max(left, right);
    const int64_t tp = std::min(top, bottom), b = std::max(top, bottom);
    if (l == r || tp == b) return TRUE;
    Objects& o = Registry();
    const Pen* pen = o.pens.FindSelected(context->pen);
    const Brush* brush = o.brushes.FindSelected(context->brush);
    // The outline takes the pen's width in rings from the outside in; the brush fills the rest.
    const int64_t ring = pen && !pen->null ? std::min<int64_t>(pen->width, std::max(r - l, b - tp)) : 0;
    if (brush && !brush->hollow) FillLogical(t, l + ring, tp + ring, r - ring, b - ring, brush->colour);
    if (ring > 0) {
        const uint32_t c = pen->colour;
        FillLogical(t, l, tp, r, std::min(tp + ring, b), c);
        FillLogical(t, l, std::max(b - ring, tp), r, b, c);
        FillLogical(t, l, tp + ring, std::min(l + ring, r), b - ring, c);
        FillLogical(t, std::max(r - ring, l), tp + ring, r, b - ring, c);
    }
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    Context* context = nullptr;
    Target t;
    if (!ResolveTarget(dc, context, t, Access::Read)) return CLR_INVALID;
    const ClipRect r = ClipLogical(t, x, y, int64_t(x) + 1, int64_t(y) + 1);
    if (r.Empty()) return CLR_INVALID;
    return ToColour(*RowAt(t, r.left, r.top));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    Context* context = nullptr;
    Target t;
    if (!ResolveTarget(dc, context, t)) return CLR_INVALID;
    const ClipRect r = ClipLogical(t, x, y, int64_t(x) + 1, int64_t(y) + 1);
    if (r.Empty()) return CLR_INVALID;
    FillRows(t, r, ToPixel(colour));
    return ToColour(ToPixel(colour));  // without the top byte
}
