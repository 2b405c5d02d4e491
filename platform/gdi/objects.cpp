// Object lifetimes: creation, selection, deletion and the stock objects.
#include <algorithm>
#include <new>

#include "platform/gdi/objects.h"

namespace gdi::detail {
namespace {

// The limit is in device pixels: CreateBitmapFromPixels divides it by the device scale, so at
// scale 4 a bitmap may have at most 4096 logical pixels a side.
constexpr int kMaxBitmapSide = 16384;
constexpr int kMaxFontEm = 512;
constexpr int kDefaultFontEm = 12;
constexpr int kGuiFontEm = 11;

// The tables come in as a parameter because the Objects constructor calls this and AddPen. Going
// through Registry() there would re-enter the initialisation of its static.
uint32_t AddBrush(Objects& o, bool hollow, uint32_t colour, bool stock) {
    return o.brushes.Add(std::make_unique<Brush>(Brush{hollow, colour}), stock);
}
uint32_t AddPen(Objects& o, bool null, uint32_t colour, bool stock) {
    return o.pens.Add(std::make_unique<Pen>(Pen{null, 1, colour}), stock);
}

// Logical pixels into a device surface, each one repeated over `scale` x `scale`.
void CopyScaledUp(const uint32_t* pixels, int width, int height, int scale, Surface& out) {
    // The first device row of each logical row is built by repeating pixels, then copied to the
    // rows below it: at scale 2, source row 3 fills rows 6 and 7. `out` must already measure width
    // * scale by height * scale. The mask clears the top byte, which keeps every stored word in
    // the 0x00RRGGBB form.
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + size_t(y) * size_t(width);
        uint32_t* first = out.Row(y * scale);
        if (scale == 1) {
            std::transform(src, src + width, first, [](uint32_t p) { return p & 0x00FFFFFFu; });
            continue;
        }
        for (int x = 0; x < width; ++x) std::fill_n(first + size_t(x) * scale, scale, src[x] & 0x00FFFFFFu);
        for (int k = 1; k < scale; ++k) std::copy_n(first, out.width, out.Row(y * scale + k));
    }
}

// Width and height are device pixels here, already scaled by the caller. The zero fill makes new
// bitmaps black. The allocation may throw, which CreateBitmapFromPixels turns into a null handle.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height) {
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->surface.width = width;
    bitmap->surface.height = height;
    bitmap->surface.pixels.assign(size_t(width) * size_t(height), 0u);
    return bitmap;
}

}  // namespace

Objects::Objects() {
    whiteBrush = AddBrush(*this, false, 0xFFFFFF, true);
    ltGrayBrush = AddBrush(*this, false, 0xC0C0C0, true);
    grayBrush = AddBrush(*this, false, 0x808080, true);
    blackBrush = AddBrush(*this, false, 0x000000, true);
    nullBrush = AddBrush(*this, true, 0, true);
    whitePen = AddPen(*this, false, 0xFFFFFF, true);
    blackPen = AddPen(*this, false, 0x000000, true);
    nullPen = AddPen(*this, true, 0, true);
    guiFont = fonts.Add(std::make_unique<Font>(Font{kGuiFontEm, false, 0, nullptr}), true);
    // One single-pixel bitmap is shared by all memory contexts that have had no other bitmap
    // selected; ResolveTarget keeps drawing out of it.
    defaultBitmap = bitmaps.Add(MakeBitmap(1, 1), true);
}

// Never destroyed: objects released by static destructors elsewhere must still find it.
Objects& Registry() {
    // Built on first use, so a static initialiser elsewhere can create objects whatever order the
    // files are initialised in.
    static Objects& objects = *new Objects;
    return objects;
}

// The 64-bit arithmetic lets large coordinates be scaled and shifted before they are narrowed to
// int. With scale 2, origin 10 and a clip of 0 to 100, a span of 5 to 60 becomes 20 to 130 and is
// cut to 20 to 100. A rectangle wholly outside collapses onto the clip's edge and is empty.
ClipRect ClipLogical(const Target& target, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    const ClipRect& c = target.clip;
    const int64_t s = target.scale;
    ClipRect r;
    r.left = int(std::clamp<int64_t>(left * s + target.originX, c.left, c.right));
    r.right = int(std::clamp<int64_t>(right * s + target.originX, c.left, c.right));
    r.top = int(std::clamp<int64_t>(top * s + target.originY, c.top, c.bottom));
    r.bottom = int(std::clamp<int64_t>(bottom * s + target.originY, c.top, c.bottom));
    return r;
}

namespace {

// A logical rectangle in device pixels, limited to the device rectangle `within`.
ClipRect ToDevice(const RECT& r, int64_t scale, const ClipRect& within) {
    // No origin is added: a context's bounds are given in surface coordinates, and SelectClipRgn
    // has already shifted the region into them.
    return ClipRect{int(std::clamp<int64_t>(r.left * scale, within.left, within.right)),
                    int(std::clamp<int64_t>(r.top * scale, within.top, within.bottom)),
                    int(std::clamp<int64_t>(r.right * scale, within.left, within.right)),
                    int(std::clamp<int64_t>(r.bottom * scale, within.top, within.bottom))};
}

}  // namespace

// Turns a handle into what one drawing call needs: pixels, stride, origin, scale and clip. An
// empty clip still returns true, so success does not mean there is anything to paint. The target
// points into the context and its surface, so it must not be kept beyond the life of either.
bool ResolveTarget(HDC dc, Context*& context, Target& target, Access access) {
    Objects& o = Registry();
    context = o.contexts.Find(dc.value);
    if (!context) return false;
    const int scale = Scale();
    Surface* surface = context->target;
    ClipRect clip;
    if (surface) {
        clip = ToDevice(context->bounds, scale, ClipRect{0, 0, surface->width, surface->height});
    } else {
        Bitmap* bitmap = o.bitmaps.FindSelected(context->bitmap);
        if (!bitmap) return false;
        surface = &bitmap->surface;
        clip = {0, 0, surface->width, surface->height};
        // An empty clip discards drawing into the shared default bitmap; otherwise one context's
        // output would show up in every other context that still holds it.
        if (access == Access::Draw && context->bitmap == o.defaultBitmap) clip = {};
    }
    // The region limits a context as a destination but not as the source of a copy. It is clamped
    // to the clip found so far, so it can narrow the bounds but never widen them.
    if (access != Access::Source && context->clipped && !clip.Empty()) clip = ToDevice(context->clip, scale, clip);
    // Surfaces whose pixel buffer does not match their size are treated as empty.
    if (clip.Empty() || (!surface->external && surface->pixels.size() < size_t(surface->width) * size_t(surface->height)))
        clip = {};
    target.pixels = surface->Data();
    target.stride = surface->Stride();
    target.originX = int64_t(context->origin.x) * scale;
    target.originY = int64_t(context->origin.y) * scale;
    target.scale = scale;
    target.clip = clip;
    // Only drawing through a window context is tracked. The sink and the copy memory depend on
    // this pointer, so for memory contexts and for reads all three are null.
    target.drawn = (access == Access::Draw && context->target) ? &context->drawn : nullptr;
    target.sink = target.drawn ? context->sink : nullptr;
    target.copies = target.drawn ? &surface->copies : nullptr;
    return true;
}

namespace {

// Each selected object is counted once here, and DeleteDC releases the same four. A further kind
// of selectable object would need both halves.
HDC NewContext(std::unique_ptr<Context> context) {
    Objects& o = Registry();
    context->pen = o.blackPen;
    context->brush = o.whiteBrush;
    context->font = o.guiFont;
    o.pens.Retain(context->pen);
    o.brushes.Retain(context->brush);
    o.fonts.Retain(context->font);
    o.bitmaps.Retain(context->bitmap);
    return HDC(o.contexts.Add(std::move(context)));
}

// Swaps the object in `slot` for `value` and returns the previous one.
template <class T>
uint32_t Swap(ObjectTable<T>& table, uint32_t& slot, uint32_t value) {
    uint32_t previous = slot;
    // Retaining before releasing matters when the object is already the selected one: the other
    // order could drop its last count and free it while the slot still names it.
    table.Retain(value);
    slot = value;
    table.Release(previous);
    return previous;
}

template <class T, class H>
H SelectInto(HDC dc, ObjectTable<T>& table, uint32_t Context::*member, H object) {
    Context* context = Registry().contexts.Find(dc.value);
    // Both handles are checked before anything changes, so a failed selection leaves the context
    // as it was.
    if (!context || !table.Find(object.value)) return H();
    return H(Swap(table, context->*member, object.value));
}

}  // namespace
}  // namespace gdi::detail

using namespace gdi::detail;

StockObject GetStockObject(int index) {
    // The index is not checked here. It is looked up only on conversion to a handle, where an
    // unknown index or one of another kind gives null.
    return StockObject{index};
}

StockObject::operator HBRUSH() const {
    Objects& o = Registry();
    switch (index) {
        case WHITE_BRUSH: return HBRUSH(o.whiteBrush);
        case LTGRAY_BRUSH: return HBRUSH(o.ltGrayBrush);
        case GRAY_BRUSH: return HBRUSH(o.grayBrush);
        case BLACK_BRUSH: return HBRUSH(o.blackBrush);
        case NULL_BRUSH: return HBRUSH(o.nullBrush);
        default: return HBRUSH();
    }
}

StockObject::operator HPEN() const {
    Objects& o = Registry();
    switch (index) {
        case WHITE_PEN: return HPEN(o.whitePen);
        case BLACK_PEN: return HPEN(o.blackPen);
        case NULL_PEN: return HPEN(o.nullPen);
        default: return HPEN();
    }
}

StockObject::operator HFONT() const {
    return index == DEFAULT_GUI_FONT ? HFONT(Registry().guiFont) : HFONT();
}

CurrentObject GetCurrentObject(HDC dc, UINT type) {
    const Context* context = Registry().contexts.Find(dc.value);
    if (!context) return {};
    switch (type) {
        case OBJ_PEN: return {type, context->pen};
        case OBJ_BRUSH: return {type, context->brush};
        case OBJ_FONT: return {type, context->font};
        case OBJ_BITMAP: return {type, context->target ? 0u : context->bitmap};
        default: return {};
    }
}

HDC CreateCompatibleDC(HDC dc) {
    Objects& o = Registry();
    // The argument is only validated. The new context starts with the default objects and takes
    // over none of the selections of `dc`.
    if (dc && !o.contexts.Find(dc.value)) return HDC();
    auto context = std::make_unique<Context>();
    context->bitmap = o.defaultBitmap;
    return NewContext(std::move(context));
}

BOOL DeleteDC(HDC dc) {
    Objects& o = Registry();
    Context* context = o.contexts.Find(dc.value);
    if (!context) return FALSE;
    // The handles are copied out first because `context` dangles once the table has deleted it.
    uint32_t pen = context->pen, brush = context->brush, font = context->font, bitmap = context->bitmap;
    o.contexts.Delete(dc.value);
    o.pens.Release(pen);
    o.brushes.Release(brush);
    o.fonts.Release(font);
    o.bitmaps.Release(bitmap);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (dc && !Registry().contexts.Find(dc.value)) return HBITMAP();
    return gdi::CreateBitmapFromPixels(width, height, nullptr);
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID && style != PS_NULL) return HPEN();
    auto pen = std::make_unique<Pen>();
    pen->null = style == PS_NULL;
    pen->width = std::clamp(width, 1, 1024);  // width 0 and below draw one pixel wide
    pen->colour = ToPixel(colour);
    return HPEN(Registry().pens.Add(std::move(pen)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return HBRUSH(Registry().brushes.Add(std::make_unique<Brush>(Brush{false, ToPixel(colour)})));
}

HFONT CreateFontIndirectA(const LOGFONTA* logical) {
    if (!logical) return HFONT();
    auto font = std::make_unique<Font>();
    // Held in 64 bits so that negating the lowest LONG cannot overflow.
    int64_t height = logical->lfHeight;
    if (height < 0) {
        font->em = int(std::min<int64_t>(-height, kMaxFontEm));
    } else if (height > 0) {
        // A positive height is the cell (ascent + descent); the faces' cell is 1.1387 em.
        font->em = int(std::clamp<int64_t>((height * 2048 + 1144) / 2288, 1, kMaxFontEm));
    } else {
        font->em = kDefaultFontEm;
    }
    font->bold = logical->lfWeight >= 600;
    // Escapements snap to the nearest quarter turn; only whole quarter turns are drawn.
    int64_t tenths = ((int64_t(logical->lfEscapement) % 3600) + 3600) % 3600;
    // An escapement of -900 has become 2700 and gives 3 turns. One of 3400 rounds up to 4, which
    // the last modulo folds back to 0.
    font->quarterTurns = int(((tenths + 450) / 900) % 4);
    return HFONT(Registry().fonts.Add(std::move(font)));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto region = std::make_unique<Region>();
    // Corners given in the wrong order are swapped, so a region is never inverted; equal edges
    // make it empty.
    region->rect = {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return HRGN(Registry().regions.Add(std::move(region)));
}

BOOL DeleteObject(HPEN pen) { return Registry().pens.Delete(pen.value); }
BOOL DeleteObject(HBRUSH brush) { return Registry().brushes.Delete(brush.value); }
BOOL DeleteObject(HFONT font) { return Registry().fonts.Delete(font.value); }
BOOL DeleteObject(HBITMAP bitmap) { return Registry().bitmaps.Delete(bitmap.value); }
BOOL DeleteObject(HRGN region) { return Registry().regions.Delete(region.value); }

HPEN SelectObject(HDC dc, HPEN pen) {
    return SelectInto(dc, Registry().pens, &Context::pen, pen);
}
HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    return SelectInto(dc, Registry().brushes, &Context::brush, brush);
}
HFONT SelectObject(HDC dc, HFONT font) {
    return SelectInto(dc, Registry().fonts, &Context::font, font);
}
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    Context* context = Registry().contexts.Find(dc.value);
    if (!context || context->target) return HBITMAP();  // window contexts hold no bitmap
    return SelectInto(dc, Registry().bitmaps, &Context::bitmap, bitmap);
}

int SelectClipRgn(HDC dc, HRGN handle) {
    Objects& o = Registry();
    Context* context = o.contexts.Find(dc.value);
    if (!context) return RGN_ERROR;
    if (!handle) {
        context->clipped = false;
        return SIMPLEREGION;
    }
    Region* region = o.regions.Find(handle.value);
    if (!region) return RGN_ERROR;
    auto shift = [](LONG v, LONG by) { return LONG(std::clamp<int64_t>(int64_t(v) + by, INT32_MIN, INT32_MAX)); };
    const RECT& r = region->rect;
    // The rectangle is copied, so the region may be deleted afterwards. It is stored in surface
    // coordinates: with origin x 10, a region from 5 to 20 becomes 15 to 30.
    context->clip = {shift(r.left, context->origin.x), shift(r.top, context->origin.y),
                     shift(r.right, context->origin.x), shift(r.bottom, context->origin.y)};
    // Set for an empty region too, which then blocks all drawing until another region or null is
    // selected.
    context->clipped = true;
    return r.right > r.left && r.bottom > r.top ? SIMPLEREGION : NULLREGION;
}

namespace gdi::detail {

PixelWrites& WriteCounts() {
    static PixelWrites counts;
    return counts;
}

}  // namespace gdi::detail

namespace gdi {

// The reference follows the running totals, so measuring a difference needs a copy taken
// beforehand.
const PixelWrites& PixelsWritten() { return WriteCounts(); }

HDC CreateSurfaceDC(Surface* target, POINT origin, RECT bounds, DrawnSink* sink) {
    if (!target) return HDC();
    auto context = std::make_unique<Context>();
    // The context borrows the surface. Call ReleaseSurfaceContexts before freeing it, or the
    // context keeps a dangling pointer.
    context->target = target;
    context->origin = origin;
    context->bounds = bounds;
    context->sink = sink;
    return NewContext(std::move(context));
}

RECT DrawnBounds(HDC dc) {
    const Context* context = Registry().contexts.Find(dc.value);
    if (!context || context->drawn.Empty()) return RECT{};
    const ClipRect& d = context->drawn;
    const int s = Scale();
    // Rounded outwards so that partly covered logical pixels count: at scale 2, device columns 3
    // to 7 become 1 to 4.
    return RECT{d.left / s, d.top / s, (d.right + s - 1) / s, (d.bottom + s - 1) / s};
}

void ReleaseSurfaceContexts(const Surface* target) {
    if (!target) return;
    for (uint32_t dc : Registry().contexts.Matching([&](const Context& c) { return c.target == target; })) {
        // DeleteDC also gives back the counts on the context's pen, brush and font.
        DeleteDC(HDC(dc));
    }
}

HBITMAP CreateBitmapFromPixels(int width, int height, const uint32_t* pixels) {
    const int s = Scale();
    // Dividing the limit avoids overflow in width * s. A zero side is accepted and gives a bitmap
    // without pixels.
    if (width < 0 || height < 0 || width > kMaxBitmapSide / s || height > kMaxBitmapSide / s) return HBITMAP();
    std::unique_ptr<Bitmap> bitmap;
    try {
        bitmap = MakeBitmap(width * s, height * s);
    } catch (const std::bad_alloc&) {
        return HBITMAP();
    }
    if (pixels) CopyScaledUp(pixels, width, height, s, bitmap->surface);
    return HBITMAP(Registry().bitmaps.Add(std::move(bitmap)));
}

const Surface* BitmapSurface(HBITMAP handle) {
    Bitmap* bitmap = Registry().bitmaps.Find(handle.value);
    // The surface still belongs to the bitmap, so the pointer must not outlive it.
    return bitmap ? &bitmap->surface : nullptr;
}

HBITMAP SelectedBitmap(HDC dc) {
    Context* context = Registry().contexts.Find(dc.value);
    return context && !context->target ? HBITMAP(context->bitmap) : HBITMAP();
}

ObjectCounts LiveObjects() {
    Objects& o = Registry();
    ObjectCounts counts;
    counts.contexts = o.contexts.LiveCount();
    counts.pens = o.pens.LiveCount();
    counts.brushes = o.brushes.LiveCount();
    counts.fonts = o.fonts.LiveCount();
    counts.bitmaps = o.bitmaps.LiveCount();
    counts.regions = o.regions.LiveCount();
    return counts;
}

}  // namespace gdi
