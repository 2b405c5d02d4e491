// Backgrounds of the tapes and the vertical speed box.
#include <cmath>

#include "resources/Pictures.h"

namespace pictures {
namespace {

constexpr int kCornerRadius = 4;

// A box given by its first and last column and row.
struct Box {
    int x0, y0, x1, y1;
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Body inside a three-line frame (outer, middle, inner) whose corners are rounded.
void PaintFramedTape(PixelPainter& p) {
    const int w = p.Width();
    const int h = p.Height();
    const int r = kCornerRadius;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = x < r ? r - x : (x > w - 1 - r ? x - (w - 1 - r) : 0);
            const int dy = y < r ? r - y : (y > h - 1 - r ? y - (h - 1 - r) : 0);
            int depth = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            if (dx > 0 && dy > 0) {
                depth = std::min(depth, int(std::floor(r - std::hypot(dx, dy) + 0.5)));
            }
            uint32_t colour = kTapeBody;
            if (depth < 0) colour = kPanelGrey;
            else if (depth == 0 || depth == 2) colour = kFrameLine;
            else if (depth == 1) colour = kFrameMiddle;
            p.Set(x, y, colour);
        }
    }
}

// A black window made of the given boxes, set in a one-pixel bevel: light where the bevel
// lies above or left of the window, dark below and right.
void PaintBevelledWindow(PixelPainter& p, std::initializer_list<Box> parts) {
    auto inside = [&](int x, int y) {
        for (const Box& b : parts) {
            if (b.Contains(x, y)) return true;
        }
        return false;
    };
    for (int y = 0; y < p.Height(); ++y) {
        for (int x = 0; x < p.Width(); ++x) {
            if (inside(x, y)) {
                p.Set(x, y, kWindowBlack);
                continue;
            }
            bool near = false;
            for (int oy = -1; oy <= 1; ++oy) {
                for (int ox = -1; ox <= 1; ++ox) near = near || inside(x + ox, y + oy);
            }
            if (!near) continue;
            const bool belowOrRight = inside(x - 1, y) || inside(x, y - 1) || inside(x - 1, y - 1);
            p.Set(x, y, belowOrRight ? kBevelDark : kBevelLight);
        }
    }
}

// Diagonal strokes three pixels wide, six columns apart, rising to the right.
void PaintHatch(PixelPainter& p, Box area) {
    for (int y = area.y0; y <= area.y1; ++y) {
        for (int x = area.x0; x <= area.x1; ++x) {
            if ((x + y) % 6 < 3) p.Set(x, y, kHatchGreen);
        }
    }
}

// A raised block: light top and left edge, dark bottom and right edge, body inside.
void PaintRaisedBlock(PixelPainter& p, Box b) {
    p.FillBox(b.x0, b.y0, b.x1, b.y1, kTapeBody);
    p.HLine(b.x0, b.x1, b.y0, kBevelLight);
    p.VLine(b.x0, b.y0, b.y1, kBevelLight);
    p.HLine(b.x0 + 1, b.x1, b.y1, kBevelDark);
    p.VLine(b.x1, b.y0 + 1, b.y1, kBevelDark);
}

// The altitude tapes' readout: a drum window joined by the hundreds window on its left,
// which stands out over the left frame.
void PaintAltitudeReadout(PixelPainter& p) {
    p.HLine(3, 55, 159, kFrameMiddle);
    p.HLine(3, 55, 203, kFrameMiddle);
    p.FillBox(0, 169, 20, 193, kTapeBody);
    p.HLine(0, 20, 169, kBevelLight);
    p.VLine(0, 169, 193, kBevelLight);
    p.HLine(1, 20, 193, kBevelDark);
    PaintBevelledWindow(p, {Box{21, 164, 54, 197}, Box{4, 173, 54, 188}});
    PaintHatch(p, Box{8, 175, 33, 186});
}

}  // namespace

ResourceImage AirspeedTape() {
    PixelPainter p(kTapeWidth, kTapeHeight, kTapeBody);
    PaintFramedTape(p);
    PaintRaisedBlock(p, Box{0, 170, kTapeWidth - 1, 192});
    PaintBevelledWindow(p, {Box{4, 174, 54, 187}});
    PaintHatch(p, Box{17, 175, 51, 186});
    return p.Take();
}

ResourceImage NonLinearAltitudeTape() {
    PixelPainter p(kTapeWidth, kTapeHeight, kTapeBody);
    PaintFramedTape(p);
    // The linear zones above and below the readout, each between two separator lines.
    p.HLine(3, 55, 99, kFrameMiddle);
    p.FillBox(4, 100, 54, 158, kBlueBand);
    p.FillBox(4, 204, 54, 261, kBlueBand);
    p.HLine(3, 55, 262, kFrameMiddle);
    PaintAltitudeReadout(p);
    return p.Take();
}

ResourceImage AltitudeTape() {
    PixelPainter p(kTapeWidth, kTapeHeight, kTapeBody);
    PaintFramedTape(p);
    PaintAltitudeReadout(p);
    return p.Take();
}

ResourceImage ReadoutBox() {
    PixelPainter p(kBoxWidth, kBoxHeight, kBoxWhite);
    p.FillBox(2, 1, 74, 16, kWindowBlack);
    p.HLine(3, 72, 2, kBoxGrey);
    p.HLine(3, 72, 15, kBoxGrey);
    p.VLine(3, 2, 15, kBoxGrey);
    p.VLine(72, 2, 15, kBoxGrey);
    // Arrowhead pointing right at the tape, its tip on the middle row.
    p.HLine(79, 83, 7, kArrowGrey);
    p.HLine(79, 84, 8, kArrowGrey);
    p.HLine(79, 85, 9, kArrowGrey);
    p.HLine(79, 84, 10, kArrowGrey);
    p.HLine(79, 83, 11, kArrowGrey);
    return p.Take();
}

}  // namespace pictures
