// The maker's logo and the program icon.
#include <cmath>
#include <numbers>

#include "resources/Pictures.h"

namespace pictures {
namespace {

constexpr double kPi = std::numbers::pi;

// The two navies are the ends of the logo panel's vertical shade; the other three colours are
// painted flat.
constexpr uint32_t kNavyTop = SurfaceRgb(24, 42, 92);
constexpr uint32_t kNavyBottom = SurfaceRgb(8, 16, 44);
constexpr uint32_t kGold = SurfaceRgb(226, 182, 72);
constexpr uint32_t kSilver = SurfaceRgb(226, 231, 240);
constexpr uint32_t kSkyBlue = SurfaceRgb(112, 168, 228);

// Capital letters drawn with strokes; each returns its width. (x, y) is the top-left of a
// cell `height` high.
struct LetterPen {
    PixelPainter& p;
    double height;
    double stroke;
    uint32_t colour;

    // Strokes are centred on their end points and have round ends, so the letters inset their
    // outer lines by this much to keep the ink inside the cell.
    double Half() const { return stroke / 2; }
    void Line(double x0, double y0, double x1, double y1) { p.Stroke(x0, y0, x1, y1, stroke, colour); }

    double O(double x, double y) {
        // The radius runs to the middle of the stroke. At height 20 and stroke 3.6 it is 8.2, so
        // the outer edge lies at 10 and just fills the cell.
        const double r = height / 2 - Half();
        p.Ring(x + height / 2, y + height / 2, r, stroke, colour);
        return height;
    }
    double Q(double x, double y) {
        const double w = O(x, y);
        const double c = height / 2;
        // The tail has to cross the ring to be seen. At height 20 it runs from 5 to about 11.6
        // away from the centre, while the ring covers 6.4 to 10.
        Line(x + c + height * 0.15, y + c + height * 0.2, x + height - Half(), y + height - Half());
        return w;
    }
    double U(double x, double y) {
        const double w = height * 0.8;
        const double r = w / 2 - Half();
        // The stems stop level with the arc's centre, and the arc's ends lie on their centre
        // lines, so the parts join without a step. From pi to 2 pi is the lower half of the
        // circle, as angles run counter-clockwise on screen.
        const double bend = y + height - Half() - r;
        Line(x + Half(), y + Half(), x + Half(), bend);
        Line(x + w - Half(), y + Half(), x + w - Half(), bend);
        p.Arc(x + w / 2, bend, r, stroke, kPi, 2 * kPi, colour);
        return w;
    }
    double R(double x, double y) {
        const double w = height * 0.75;
        // Radius of the arc that links the top and middle bars. At height 20 and stroke 3.6 it is
        // 4.1, which puts the middle bar 8.2 below the top one, at y + 10, half the cell height.
        const double bowl = (height / 2 - Half()) / 2;
        const double left = x + Half();
        const double top = y + Half();
        const double join = x + w - Half() - bowl;
        Line(left, top, left, y + height - Half());
        Line(left, top, join, top);
        Line(left, top + 2 * bowl, join, top + 2 * bowl);
        p.Arc(join, top + bowl, bowl, stroke, -kPi / 2, kPi / 2, colour);
        Line(join - stroke * 0.3, top + 2 * bowl, x + w - Half(), y + height - Half());
        return w;
    }
    double L(double x, double y) {
        const double w = height * 0.65;
        Line(x + Half(), y + Half(), x + Half(), y + height - Half());
        Line(x + Half(), y + height - Half(), x + w - Half(), y + height - Half());
        return w;
    }
    double A(double x, double y) {
        const double w = height * 0.9;
        Line(x + Half(), y + height - Half(), x + w / 2, y + Half());
        Line(x + w / 2, y + Half(), x + w - Half(), y + height - Half());
        // The bar's ends fall just inside the centre lines of the slanted legs, so their round
        // caps are hidden in the legs' thickness.
        Line(x + w * 0.27, y + height * 0.66, x + w * 0.73, y + height * 0.66);
        return w;
    }
    double N(double x, double y) {
        const double w = height * 0.8;
        Line(x + Half(), y + height - Half(), x + Half(), y + Half());
        Line(x + Half(), y + Half(), x + w - Half(), y + height - Half());
        Line(x + w - Half(), y + height - Half(), x + w - Half(), y + Half());
        return w;
    }
};

void PaintWordmark(PixelPainter& p, double top) {
    LetterPen pen{p, 20, 3.6, kSilver};
    constexpr double kGap = 5;
    // Measured once at this height: Q 20, U 16, O 20, R 15, L 13, A 18, N 16.
    const double width = 20 + 16 + 20 + 15 + 13 + 18 + 16 + 6 * kGap;
    // The sum is 148, so on the 199-pixel logo the word starts at 25.5. It is not derived from the
    // pen: a new height or width ratio needs new numbers above, or the word moves off centre.
    double x = (p.Width() - width) / 2;
    x += pen.Q(x, top) + kGap;
    x += pen.U(x, top) + kGap;
    x += pen.O(x, top) + kGap;
    x += pen.R(x, top) + kGap;
    x += pen.L(x, top) + kGap;
    x += pen.A(x, top) + kGap;
    pen.N(x, top);
}

// A "Q" whose bowl holds two swept chevrons, like wings seen from behind.
void PaintEmblem(PixelPainter& p, double cx, double cy) {
    // Later strokes cover earlier ones, so the ring and tail come first: the gold tips overlap the
    // ring's inner edge at radius 30, and the right blue tip lies over the tail.
    p.Ring(cx, cy, 33, 6, kSilver);
    p.Stroke(cx + 13, cy + 17, cx + 31, cy + 33, 8, kSilver);
    p.Stroke(cx - 26, cy + 12, cx, cy - 16, 6, kGold);
    p.Stroke(cx, cy - 16, cx + 26, cy + 12, 6, kGold);
    p.Stroke(cx - 15, cy + 22, cx, cy + 6, 4.5, kSkyBlue);
    p.Stroke(cx, cy + 6, cx + 15, cy + 22, 4.5, kSkyBlue);
}

// Classic 16-colour palette entries used by the icon.
constexpr uint32_t kIconBlack = SurfaceRgb(0, 0, 0);
constexpr uint32_t kIconNavy = SurfaceRgb(0, 0, 128);
constexpr uint32_t kIconGrey = SurfaceRgb(128, 128, 128);
constexpr uint32_t kIconSilver = SurfaceRgb(192, 192, 192);
constexpr uint32_t kIconWhite = SurfaceRgb(255, 255, 255);
constexpr uint32_t kIconRed = SurfaceRgb(255, 0, 0);
constexpr uint32_t kIconLime = SurfaceRgb(0, 255, 0);
constexpr uint32_t kIconYellow = SurfaceRgb(255, 255, 0);

// Positions are fixed for a 32 x 32 surface. Whole-pixel boxes and lines never blend, so no colour
// outside the palette above can appear.
void PaintIcon32(PixelPainter& p) {
    p.FillBox(0, 0, 31, 31, kIconNavy);
    // The tape: a grey strip with white ticks and coloured speed bands on its right edge.
    p.FillBox(8, 1, 23, 30, kIconBlack);
    p.FillBox(9, 2, 22, 29, kIconGrey);
    p.FillBox(20, 2, 22, 9, kIconRed);
    p.FillBox(20, 20, 22, 29, kIconLime);
    // Ticks land on rows 4, 8, 20, 24 and 28, the long ones on 8 and 24. Rows 12 and 16 are
    // skipped because the readout box is painted over them.
    for (int y = 4; y <= 28; y += 4) {
        if (y > 11 && y < 20) continue;
        p.HLine(10, (y % 8 == 0) ? 16 : 13, y, kIconWhite);
    }
    // The readout box across the middle, pointed at by an arrow from the right.
    p.FillBox(4, 12, 25, 19, kIconYellow);
    p.FillBox(5, 13, 24, 18, kIconBlack);
    p.FillBox(8, 15, 10, 16, kIconLime);
    p.FillBox(12, 15, 14, 16, kIconLime);
    p.FillBox(16, 15, 18, 16, kIconLime);
    p.VLine(27, 15, 16, kIconYellow);
    p.VLine(28, 14, 17, kIconYellow);
    p.VLine(29, 13, 18, kIconYellow);
    // Light top and left edges against dark bottom and right ones give a raised look. The black
    // lines come last and so own the two corners they share with the silver ones.
    p.HLine(0, 31, 0, kIconSilver);
    p.VLine(0, 0, 31, kIconSilver);
    p.HLine(0, 31, 31, kIconBlack);
    p.VLine(31, 0, 31, kIconBlack);
}

// A separate drawing rather than a scaled copy: at this size the bands shrink to one column and
// two ticks remain, clear of the readout box's rows 6 to 9.
void PaintIcon16(PixelPainter& p) {
    p.FillBox(0, 0, 15, 15, kIconNavy);
    p.FillBox(4, 0, 11, 15, kIconBlack);
    p.FillBox(5, 1, 10, 14, kIconGrey);
    p.FillBox(10, 1, 10, 4, kIconRed);
    p.FillBox(10, 11, 10, 14, kIconLime);
    p.HLine(5, 7, 3, kIconWhite);
    p.HLine(5, 7, 12, kIconWhite);
    p.FillBox(2, 6, 12, 9, kIconYellow);
    p.FillBox(3, 7, 11, 8, kIconBlack);
    p.HLine(4, 5, 7, kIconLime);
    p.HLine(7, 8, 7, kIconLime);
    p.VLine(13, 6, 9, kIconYellow);
    p.VLine(14, 7, 8, kIconYellow);
}

}  // namespace

ResourceImage Logo() {
    PixelPainter p(kLogoWidth, kLogoHeight, kColumnGrey);
    p.RoundedBox(1, 1, kLogoWidth - 2, kLogoHeight - 2, 16, kGold, kGold);
    // Inset by 3 pixels with a radius 3 smaller, so both boxes share their corner centres (1 + 16
    // = 4 + 13) and the gold rim keeps an even width around the bends.
    p.RoundedBox(4, 4, kLogoWidth - 5, kLogoHeight - 5, 13, kNavyTop, kNavyBottom);
    PaintEmblem(p, 99, 56);
    PaintWordmark(p, 112);
    p.Stroke(44, 143, 154, 143, 2, kGold);
    return p.Take();
}

ResourceImage ProgramIcon(int size) {
    // There are just two layouts, for 32 and 16 pixels. Another size gets one of them at its top
    // left, with this navy filling what the layout doesn't reach.
    PixelPainter p(size, size, kIconNavy);
    if (size >= 32) PaintIcon32(p);
    else PaintIcon16(p);
    return p.Take();
}

}  // namespace pictures
