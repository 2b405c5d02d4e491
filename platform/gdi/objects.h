#pragma once
// Internal object model of the drawing services: one table per object kind, handles made
// of kind, slot and generation, and the state a drawing context carries.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/gdi.h"

namespace gdi::detail {

struct Strike;  // glyph cache of one size, weight and rotation (gdi/glyph_cache.h)

enum class Kind : uint32_t { Context = 1, Pen, Brush, Font, Bitmap, Region };

struct Pen {
    bool null = false;
    int width = 1;
    uint32_t colour = 0;  // 0x00RRGGBB
};

struct Brush {
    bool hollow = false;
    uint32_t colour = 0;
};

struct Font {
    int em = 12;  // em height in pixels
    bool bold = false;
    int quarterTurns = 0;  // counter-clockwise rotation in steps of 90 degrees
    // Resolved on first use, for the device scale of that moment; strikes live as long as
    // the cache. `strike` lays text out in logical pixels, `deviceStrike` gives the ink.
    Strike* strike = nullptr;
    Strike* deviceStrike = nullptr;
    int strikeScale = 0;
};

struct Bitmap {
    Surface surface;
};

struct Region {
    RECT rect;  // normalised
};

// Half-open pixel rectangle in target coordinates.
struct ClipRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    void Unite(const ClipRect& r) {
        if (r.Empty()) return;
        if (Empty()) {
            *this = r;
            return;
        }
        left = left < r.left ? left : r.left;
        top = top < r.top ? top : r.top;
        right = right > r.right ? right : r.right;
        bottom = bottom > r.bottom ? bottom : r.bottom;
    }
};

// Device pixels per logical pixel (gdi::DeviceScale), and the text cell probe's pixel; read
// on every call, so inline.
extern int deviceScale;
extern std::optional<uint32_t> textCellProbe;
inline int Scale() { return deviceScale; }
inline const std::optional<uint32_t>& TextCellProbe() { return textCellProbe; }

// A context's geometry is logical: the device scale is applied when it is resolved to a Target.
struct Context {
    Surface* target = nullptr;  // window contexts draw here; memory contexts use `bitmap`
    POINT origin;  // logical (0, 0) in logical target coordinates
    RECT bounds;  // window contexts: the part of the target they may touch
    uint32_t pen = 0;
    uint32_t brush = 0;
    uint32_t font = 0;
    uint32_t bitmap = 0;  // memory contexts only
    COLORREF textColour = RGB(0, 0, 0);
    UINT textAlign = TA_LEFT | TA_TOP;
    int bkMode = OPAQUE;
    POINT position;
    bool clipped = false;
    RECT clip;  // logical target coordinates, valid when `clipped`
    ClipRect drawn;  // window contexts: the bounds of the device pixels written so far
    DrawnSink* sink = nullptr;  // window contexts: told of each rectangle written
};

// Handle value: kind in bits 29..31, generation in bits 16..28, slot in bits 0..15.
constexpr uint32_t kSlotBits = 16;
constexpr uint32_t kGenerationBits = 13;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;

template <class T>
class ObjectTable {
public:
    explicit ObjectTable(Kind kind) : kind_(kind) {}

    uint32_t Add(std::unique_ptr<T> object, bool stock = false) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.front();
            free_.pop_front();
        } else {
            if (slots_.size() > kSlotMask) return 0;
            index = uint32_t(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.object = std::move(object);
        slot.stock = stock;
        slot.deleted = false;
        slot.selections = 0;
        return Encode(index, slot.generation);
    }

    // The object of a handle that has not been deleted, or null.
    T* Find(uint32_t value) {
        Slot* slot = Lookup(value);
        return slot && !slot->deleted ? slot->object.get() : nullptr;
    }
    // Also finds an object deleted while selected: contexts keep drawing with it.
    T* FindSelected(uint32_t value) {
        Slot* slot = Lookup(value);
        return slot ? slot->object.get() : nullptr;
    }
    bool IsStock(uint32_t value) {
        Slot* slot = Lookup(value);
        return slot && slot->stock;
    }

    // Deletes now, or when the last context lets go of it. Stock objects stay.
    bool Delete(uint32_t value) {
        Slot* slot = Lookup(value);
        if (!slot || slot->deleted) return false;
        if (slot->stock) return true;
        slot->deleted = true;
        if (slot->selections == 0) Free(value);
        return true;
    }

    void Retain(uint32_t value) {
        if (Slot* slot = Lookup(value)) ++slot->selections;
    }
    void Release(uint32_t value) {
        Slot* slot = Lookup(value);
        if (!slot || slot->selections == 0) return;
        if (--slot->selections == 0 && slot->deleted) Free(value);
    }

    // Handles of the live objects (not yet deleted) that satisfy `keep`.
    template <class Pred>
    std::vector<uint32_t> Matching(Pred keep) const {
        std::vector<uint32_t> found;
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            const Slot& slot = slots_[i];
            if (slot.object && !slot.deleted && keep(*slot.object)) found.push_back(Encode(i, slot.generation));
        }
        return found;
    }

    int LiveCount() const {
        int count = 0;
        for (const Slot& slot : slots_) count += slot.object && !slot.stock;
        return count;
    }

private:
    struct Slot {
        uint32_t generation = 1;
        bool stock = false;
        bool deleted = false;
        int selections = 0;
        std::unique_ptr<T> object;
    };

    uint32_t Encode(uint32_t index, uint32_t generation) const {
        return (uint32_t(kind_) << (kSlotBits + kGenerationBits)) | (generation << kSlotBits) | index;
    }
    Slot* Lookup(uint32_t value) {
        if ((value >> (kSlotBits + kGenerationBits)) != uint32_t(kind_)) return nullptr;
        uint32_t index = value & kSlotMask;
        if (index >= slots_.size()) return nullptr;
        Slot& slot = slots_[index];
        if (!slot.object || slot.generation != ((value >> kSlotBits) & kGenerationMask)) return nullptr;
        return &slot;
    }
    void Free(uint32_t value) {
        uint32_t index = value & kSlotMask;
        Slot& slot = slots_[index];
        slot.object.reset();
        slot.generation = slot.generation == kGenerationMask ? 1 : slot.generation + 1;
        free_.push_back(index);
    }

    Kind kind_;
    std::vector<Slot> slots_;
    std::deque<uint32_t> free_;  // oldest first, so a slot's generations turn over slowly
};

struct Objects {
    ObjectTable<Context> contexts{Kind::Context};
    ObjectTable<Pen> pens{Kind::Pen};
    ObjectTable<Brush> brushes{Kind::Brush};
    ObjectTable<Font> fonts{Kind::Font};
    ObjectTable<Bitmap> bitmaps{Kind::Bitmap};
    ObjectTable<Region> regions{Kind::Region};

    uint32_t whiteBrush = 0, ltGrayBrush = 0, grayBrush = 0, blackBrush = 0, nullBrush = 0;
    uint32_t whitePen = 0, blackPen = 0, nullPen = 0;
    uint32_t guiFont = 0;
    uint32_t defaultBitmap = 0;  // 1x1, what a new memory context holds

    Objects();
};

Objects& Registry();

// 0x00BBGGRR <-> 0x00RRGGBB.
constexpr uint32_t ToPixel(COLORREF c) { return SurfaceRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
constexpr COLORREF ToColour(uint32_t p) { return RGB(int(p >> 16), int(p >> 8), int(p)); }

// Where a context draws: the pixels, its origin and the clip in device coordinates, and the
// device pixels per logical pixel.
struct Target {
    uint32_t* pixels = nullptr;
    size_t stride = 0;  // pixels per row
    int64_t originX = 0;
    int64_t originY = 0;
    int scale = 1;
    ClipRect clip;
    ClipRect* drawn = nullptr;  // window contexts: grows with every write
    DrawnSink* sink = nullptr;
    std::vector<CopyMemory>* copies = nullptr;  // window contexts
};

// Forgets what copies left in the part of `r` a write other than theirs changes.
void ForgetCopies(std::vector<CopyMemory>& copies, const ClipRect& r);

// Tells the window's context and sink that the pixels of `r` changed.
inline void Report(const Target& t, const ClipRect& r) {
    t.drawn->Unite(r);
    if (t.sink) t.sink->Drawn(RECT{r.left, r.top, r.right, r.bottom});
}

// Records that the pixels of `r` (already clipped) change: before they do, or, for a copy
// into a window that finds out which rows changed as it goes, right after.
inline void Touch(const Target& t, const ClipRect& r) {
    if (!t.drawn) return;
    if (t.copies && !t.copies->empty()) ForgetCopies(*t.copies, r);
    Report(t, r);
}

inline uint64_t Area(const ClipRect& r) { return uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top); }

PixelWrites& WriteCounts();

// How a context's pixels are used: drawing and reading honour its clip region, a copy's
// source does not. Drawing into the shared 1x1 default bitmap is refused (empty clip) so
// that it stays black for every context that holds it.
enum class Access { Draw, Read, Source };

// Resolves a context; false for a bad handle. The clip may be empty.
bool ResolveTarget(HDC dc, Context*& context, Target& target, Access access = Access::Draw);

// Intersects a logical rectangle (64-bit, half-open), scaled to device pixels and translated
// by the origin, with the clip.
ClipRect ClipLogical(const Target& target, int64_t left, int64_t top, int64_t right, int64_t bottom);

}  // namespace gdi::detail
