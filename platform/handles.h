#pragma once
// Typed handles and the basic value types shared by the drawing and window services.
// A handle is an opaque number (slot and generation); the services validate it on every
// call, so a null, stale or deleted handle is harmless. Header-only, standard library only.
#include <cstddef>
#include <cstdint>

template <class Tag>
struct Handle {
    uint32_t value = 0;
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    explicit constexpr Handle(uint32_t v) : value(v) {}
    explicit constexpr operator bool() const { return value != 0; }
    friend constexpr bool operator==(Handle, Handle) = default;
};

using HDC = Handle<struct DcTag>;
using HPEN = Handle<struct PenTag>;
using HBRUSH = Handle<struct BrushTag>;
using HFONT = Handle<struct FontTag>;
using HBITMAP = Handle<struct BitmapTag>;
using HRGN = Handle<struct RegionTag>;
using HWND = Handle<struct WindowTag>;
using HINSTANCE = Handle<struct InstanceTag>;
using HICON = Handle<struct IconTag>;
using HCURSOR = Handle<struct CursorTag>;
using HACCEL = Handle<struct AccelTag>;
using HMENU = Handle<struct MenuTag>;  // also carries a child window identifier

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Two colour formats, each with one constructor and its own type, so that one cannot be
// passed where the other is expected: COLORREF (0x00BBGGRR), what the drawing calls take,
// made by RGB; and the surface pixel (0x00RRGGBB, the window format), made by SurfaceRgb.
enum class COLORREF : uint32_t {};

constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return int(uint32_t(c) & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((uint32_t(c) >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((uint32_t(c) >> 16) & 0xFF); }

constexpr uint32_t SurfaceRgb(int r, int g, int b) {
    return (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF);
}

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(uint32_t(WORD(lo)) | (uint32_t(WORD(hi)) << 16)); }
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM(uint32_t(WORD(lo)) | (uint32_t(WORD(hi)) << 16)); }

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

// Right and bottom are exclusive.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
