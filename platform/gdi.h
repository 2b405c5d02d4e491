#pragma once
// Drawing services: contexts, bitmaps, pens, brushes, fonts, regions and the raster
// operations the painting code calls. Every call validates its handles; a bad handle
// makes the call do nothing (and return 0 / null).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/handles.h"

namespace gdi {
// Memory for pixel buffers (platform/gdi/pixel_memory.cpp): large ones on huge pages.
void* AllocatePixelMemory(size_t bytes);
void FreePixelMemory(void* p, size_t bytes) noexcept;
size_t PixelMemoryBlocks();  // 2 MB blocks now held, for tests

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocatePixelMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const { return true; }
};
}  // namespace gdi

using PixelBuffer = std::vector<uint32_t, gdi::PixelAllocator<uint32_t>>;

// The pixels a copy left in a rectangle of a window's surface, kept in private memory: the next
// copy of the same rectangle compares with these instead of reading the window's memory, which
// the display shares. Any other write into the rectangle forgets it.
struct CopyMemory {
    RECT rect;  // device pixels
    const uint32_t* window = nullptr;  // the surface's pixels and row stride it was made for
    size_t stride = 0;
    std::vector<uint32_t> pixels;
};

// A 32-bit pixel buffer, 0x00RRGGBB words, rows top to bottom. Also the window format.
// Its size is in device pixels: N x N of them for each logical pixel at device scale N.
// A window's surface may instead draw straight into memory the display owns (`external`,
// with its own row stride); `pixels` is then released.
struct Surface {
    int width = 0;
    int height = 0;
    PixelBuffer pixels;
    uint32_t* external = nullptr;
    size_t externalStride = 0;  // pixels per row of `external`
    std::vector<CopyMemory> copies{};  // windows only; cleared wherever the pixels are replaced

    uint32_t* Data() { return external ? external : pixels.data(); }
    const uint32_t* Data() const { return external ? external : pixels.data(); }
    size_t Stride() const { return external ? externalStride : size_t(width); }
    uint32_t* Row(int y) { return Data() + size_t(y) * Stride(); }
    const uint32_t* Row(int y) const { return Data() + size_t(y) * Stride(); }
};

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int DEFAULT_GUI_FONT = 17;

// What GetStockObject returns: converts to the typed handle of its kind, null otherwise.
struct StockObject {
    int index = -1;
    operator HBRUSH() const;
    operator HPEN() const;
    operator HFONT() const;
};
StockObject GetStockObject(int index);

// Object kinds GetCurrentObject reads.
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

// What GetCurrentObject returns: converts to the handle of the kind that was asked for, null
// to any other (and for a bad context, or a window context's bitmap).
struct CurrentObject {
    UINT type = 0;
    uint32_t value = 0;
    operator HPEN() const { return type == OBJ_PEN ? HPEN(value) : HPEN(); }
    operator HBRUSH() const { return type == OBJ_BRUSH ? HBRUSH(value) : HBRUSH(); }
    operator HFONT() const { return type == OBJ_FONT ? HFONT(value) : HFONT(); }
    operator HBITMAP() const { return type == OBJ_BITMAP ? HBITMAP(value) : HBITMAP(); }
};
// The object of that kind selected into the context, without changing the selection.
CurrentObject GetCurrentObject(HDC dc, UINT type);

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Text alignment: one horizontal and one vertical flag.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Region kinds returned by SelectClipRgn.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// Font record fields the painting code sets.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_DONTCARE = 0;
constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
    LONG lfHeight = 0;  // negative: character (em) height in pixels
    LONG lfWidth = 0;
    LONG lfEscapement = 0;  // tenths of a degree; 900 = text running bottom to top
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRICA {
    LONG tmHeight = 0;  // ascent + descent
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
};

// Contexts and objects.
HDC CreateCompatibleDC(HDC dc);  // null: compatible with the screen
BOOL DeleteDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);  // pixels start black
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HFONT CreateFontIndirectA(const LOGFONTA* font);
HRGN CreateRectRgn(int left, int top, int right, int bottom);

BOOL DeleteObject(HPEN pen);
BOOL DeleteObject(HBRUSH brush);
BOOL DeleteObject(HFONT font);
BOOL DeleteObject(HBITMAP bitmap);
BOOL DeleteObject(HRGN region);

// Each returns the object of the same kind that was selected before (null on failure).
HPEN SelectObject(HDC dc, HPEN pen);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HFONT SelectObject(HDC dc, HFONT font);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
// Copies the region into the context; null removes the limit.
int SelectClipRgn(HDC dc, HRGN region);

// Raster operations. Rectangles exclude their right and bottom edges.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);  // the end point is not painted
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
constexpr COLORREF CLR_INVALID = COLORREF(0xFFFFFFFF);

// Text.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
UINT SetTextAlign(HDC dc, UINT align);  // returns the previous alignment
UINT GetTextAlign(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);  // returns the previous colour
COLORREF GetTextColor(HDC dc);
int SetBkMode(HDC dc, int mode);  // returns the previous mode
int GetBkMode(HDC dc);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

// printf-like formatting into a buffer of at most 1024 characters.
int wsprintfA(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Services for the window system, the hosts and the tests.
namespace gdi {

// Told of every rectangle a window context changes (device pixels of the surface, clipped),
// so that only those are presented. A copy into a window stores only the pixels that differ
// and reports only the rows that changed.
class DrawnSink {
public:
    virtual void Drawn(const RECT& rect) = 0;

protected:
    ~DrawnSink() = default;
};

// Device pixels per logical pixel along each axis, 1..4 (others are clamped). Every context,
// bitmap and font applies it: callers keep working in logical pixels, surfaces are N times
// larger, fonts are rasterized at N times their height. Set it before the first window or
// object is created.
constexpr int kMaxDeviceScale = 4;
void SetDeviceScale(int scale);
int DeviceScale();

// For picture tests: while set, TextOutA fills each glyph's cell (its advance by the font's
// ascent plus descent, grown to hold its ink) with this colour instead of drawing the glyph.
void SetTextCellProbe(std::optional<COLORREF> colour);

// A context that draws into an existing surface, translated by origin and confined to
// bounds (logical surface coordinates). Used for window contexts; released with DeleteDC.
// The sink, when given, must outlive the context.
HDC CreateSurfaceDC(Surface* target, POINT origin, RECT bounds, DrawnSink* sink = nullptr);
// What a window context has written so far (logical surface coordinates, rounded outwards;
// empty when nothing).
RECT DrawnBounds(HDC dc);
// Deletes every context that draws into `target`, for a surface about to be freed.
void ReleaseSurfaceContexts(const Surface* target);
// A bitmap holding a copy of width x height 0x00RRGGBB logical pixels (each one N x N).
HBITMAP CreateBitmapFromPixels(int width, int height, const uint32_t* pixels);
// The device pixels of a bitmap, or null for a bad handle.
const Surface* BitmapSurface(HBITMAP bitmap);
// The bitmap currently selected into a memory context (null for window contexts).
HBITMAP SelectedBitmap(HDC dc);

// Pixels the raster operations have written since the program started, by kind of write,
// so a benchmark's memory baseline can be checked to move the same bytes as the drawing.
struct PixelWrites {
    uint64_t filled = 0;    // solid fills, lines and single pixels
    uint64_t inverted = 0;  // XOR with a brush
    uint64_t copied = 0;    // block copies, whatever the raster operation (all they cover)
    uint64_t blended = 0;   // glyph rectangles blended in the text colour
    uint64_t Total() const { return filled + inverted + copied + blended; }
};
const PixelWrites& PixelsWritten();

struct ObjectCounts {
    int contexts = 0;
    int pens = 0;
    int brushes = 0;
    int fonts = 0;
    int bitmaps = 0;
    int regions = 0;
    int Total() const { return contexts + pens + brushes + fonts + bitmaps + regions; }
};
// Objects created and not yet released (stock objects excluded). An object deleted while
// still selected counts until its context lets go of it.
ObjectCounts LiveObjects();

}  // namespace gdi
