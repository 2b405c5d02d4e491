/*
 * Turns a Figure into one image: RenderFigure runs the program once per tile and crops its window,
 * Compose sets the crops side by side, Enlarge repeats their pixels and DrawCallouts paints the
 * marks last. As the marks come after the enlarging, their radii and line widths are in final
 * pixels and do not grow with the zoom; only their positions are scaled. The first stages work on
 * pixel buffers directly, while the marks are drawn with GDI calls on a temporary bitmap and
 * copied back.
 */
#include "tools/support/figure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tooling {

namespace {

constexpr COLORREF kMarkColour = RGB(255, 196, 0);   // amber: a colour no tape uses
constexpr COLORREF kEdgeColour = RGB(0, 0, 0);
constexpr int kDiscRadius = 10;
constexpr int kRingRadius = 6;
constexpr int kLineWidth = 2;
// Two more than the line drawn over it, which leaves one dark pixel on either side.
constexpr int kEdgeWidth = 4;
constexpr int kNumberHeight = 14;

// A COLORREF keeps red in its lowest byte, a surface pixel keeps blue there, so the channels are
// swapped: RGB(255, 196, 0) becomes 0x00FFC400.
uint32_t Word(COLORREF colour) {
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

Surface Compose(const std::vector<Surface>& pieces, COLORREF background, int gap) {
    Surface out;
    for (const Surface& piece : pieces) {
        // The gap is added only when something already stands to the left: three tiles of 101 with
        // a gap of 12 give 101 + 113 + 113 = 327.
        out.width += piece.width + (out.width ? gap : 0);
        out.height = std::max(out.height, piece.height);
    }
    // Filling everything first is what colours the gaps and the space below shorter pieces; the
    // copies then cover the rest.
    out.pixels.assign(size_t(out.width) * size_t(out.height), Word(background));
    int left = 0;
    for (const Surface& piece : pieces) {
        for (int y = 0; y < piece.height; ++y)
            std::memcpy(out.Row(y) + left, piece.Row(y), size_t(piece.width) * sizeof(uint32_t));
        left += piece.width + gap;
    }
    return out;
}

Surface Crop(const Surface& window, const RECT& crop) {
    Surface out;
    // Clipping to the window keeps the row copies below inside its pixels. A clipped tile is
    // narrower, though, and moves the tiles to its right.
    const RECT r{std::max<LONG>(crop.left, 0), std::max<LONG>(crop.top, 0),
                 std::min<LONG>(crop.right, window.width), std::min<LONG>(crop.bottom, window.height)};
    // A crop wholly outside the window has its right edge left of its left edge after clipping; it
    // becomes an empty piece instead of a negative size.
    out.width = std::max<int>(r.right - r.left, 0);
    out.height = std::max<int>(r.bottom - r.top, 0);
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.Row(y), window.Row(r.top + y) + r.left, size_t(out.width) * sizeof(uint32_t));
    return out;
}

Surface Enlarge(const Surface& in, int zoom) {
    Surface out;
    out.width = in.width * zoom;
    out.height = in.height * zoom;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Integer division picks the nearest source pixel without blending: at zoom 2, rows 0 and
        // 1 both read source row 0.
        const uint32_t* src = in.Row(y / zoom);
        uint32_t* dst = out.Row(y);
        for (int x = 0; x < out.width; ++x)
            dst[x] = src[x / zoom];
    }
    return out;
}

void Disc(HDC dc, POINT centre, int radius, HBRUSH brush) {
    const HBRUSH previous = SelectObject(dc, brush);
    for (int dy = -radius; dy <= radius; ++dy) {
        // Half the width of this row of the circle: for radius 10 and dy 6 it is 8, so the span is
        // 17 pixels wide.
        const int half = int(std::lround(std::sqrt(double(radius * radius - dy * dy))));
        PatBlt(dc, centre.x - half, centre.y + dy, 2 * half + 1, 1, PATCOPY);
    }
    SelectObject(dc, previous);
}

// A ring of width 1 in the mark colour with a dark pixel either side, so it shows on any tape.
void Ring(HDC dc, POINT centre, int radius) {
    // Dark pixels reach 1.5 beyond the radius, so a box of radius + 2 holds them all. With radius
    // 6, the pixel 6 to the right is amber, 5 and 7 are dark, and 4 and 8 are left as they were.
    const int outer = radius + 2;
    for (int dy = -outer; dy <= outer; ++dy) {
        for (int dx = -outer; dx <= outer; ++dx) {
            const double off = std::fabs(std::hypot(dx, dy) - radius);
            if (off <= 0.5)
                SetPixel(dc, centre.x + dx, centre.y + dy, kMarkColour);
            else if (off <= 1.5)
                SetPixel(dc, centre.x + dx, centre.y + dy, kEdgeColour);
        }
    }
}

void Line(HDC dc, POINT from, POINT to, int width, COLORREF colour) {
    const HPEN pen = CreatePen(PS_SOLID, width, colour);
    const HPEN previous = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    // The pen must be out of the device context before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// The end of the line from the disc, stopped at the ring's edge.
POINT RingEdge(POINT from, POINT centre) {
    // The two points must differ, or the length is 0; DrawCallouts skips such call-outs first.
    // With the disc at (201, 385) and the target at (133, 385) the line ends at x 133 + 7 = 140.
    const double dx = from.x - centre.x, dy = from.y - centre.y;
    const double length = std::hypot(dx, dy);
    return POINT{LONG(std::lround(centre.x + dx * (kRingRadius + 1) / length)),
                 LONG(std::lround(centre.y + dy * (kRingRadius + 1) / length))};
}

void Number(HDC dc, POINT centre, int number, HFONT font) {
    // Twelve characters hold the longest int, "-2147483648", and its terminating zero.
    char text[12];
    const int length = wsprintfA(text, "%d", number);
    const HFONT previousFont = SelectObject(dc, font);
    const UINT previousAlign = SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    const COLORREF previousColour = SetTextColor(dc, kEdgeColour);
    // Without this the text would paint a background box over the disc.
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, centre.x, centre.y + kNumberHeight / 2 - 2, text, length);
    SetBkMode(dc, previousMode);
    SetTextColor(dc, previousColour);
    SetTextAlign(dc, previousAlign);
    SelectObject(dc, previousFont);
}

HFONT NumberFont() {
    LOGFONTA font;
    // A negative height asks for the height of the characters themselves rather than of the whole
    // line cell.
    font.lfHeight = -kNumberHeight;
    font.lfWeight = FW_BOLD;
    std::strcpy(font.lfFaceName, "Arial");
    return CreateFontIndirectA(&font);
}

void DrawCallouts(Surface* picture, const Figure& figure) {
    const HBITMAP bitmap = gdi::CreateBitmapFromPixels(picture->width, picture->height, picture->Data());
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP previousBitmap = SelectObject(dc, bitmap);
    const HBRUSH mark = CreateSolidBrush(kMarkColour);
    const HBRUSH edge = CreateSolidBrush(kEdgeColour);
    const HFONT font = NumberFont();
    // Half a zoom is added to land in the middle of the enlarged pixel: at zoom 4, figure pixel 20
    // covers 80 to 83 and maps to 82.
    const auto scaled = [&](POINT p) { return POINT{p.x * figure.zoom + figure.zoom / 2, p.y * figure.zoom + figure.zoom / 2}; };
    // Lines and rings first, so that no line crosses a number.
    for (const Callout& callout : figure.callouts) {
        const POINT marker = scaled(callout.marker), target = scaled(callout.target);
        if (marker.x == target.x && marker.y == target.y)
            continue;
        const POINT end = RingEdge(marker, target);
        Line(dc, marker, end, kEdgeWidth, kEdgeColour);
        Line(dc, marker, end, kLineWidth, kMarkColour);
        Ring(dc, target, kRingRadius);
    }
    for (const Callout& callout : figure.callouts) {
        const POINT marker = scaled(callout.marker);
        // The dark disc is one pixel larger and goes first, so it remains as a rim around the
        // amber one.
        Disc(dc, marker, kDiscRadius + 1, edge);
        Disc(dc, marker, kDiscRadius, mark);
        Number(dc, marker, callout.number, font);
    }
    // The drawing happened on the bitmap, not on *picture, so it has to be copied back before the
    // bitmap is deleted below.
    const Surface* drawn = gdi::BitmapSurface(bitmap);
    for (int y = 0; y < picture->height; ++y)
        std::memcpy(picture->Row(y), drawn->Row(y), size_t(picture->width) * sizeof(uint32_t));
    DeleteObject(font);
    DeleteObject(edge);
    DeleteObject(mark);
    // The helpers have put back what they selected, so font and brushes could go already; the
    // bitmap is still selected and must be swapped out before it is deleted.
    SelectObject(dc, previousBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

}  // namespace

bool RenderFigure(const Figure& figure, Surface* picture) {
    std::vector<Surface> pieces;
    for (const Tile& tile : figure.tiles) {
        // The run lives for one pass of the loop, so its destructor has shut the program down
        // before the next tile starts it. Runs share the global demoApp and must not overlap.
        HeadlessRun run(tile.setup);
        if (!run.Started())
            return false;
        // Crop copies the pixels, which is needed because the run is gone at the end of this pass.
        pieces.push_back(Crop(run.Picture(), tile.crop));
    }
    Surface out = Enlarge(Compose(pieces, figure.background, figure.gap), figure.zoom);
    DrawCallouts(&out, figure);
    *picture = std::move(out);
    return true;
}

}  // namespace tooling
