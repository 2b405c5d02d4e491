/*
 * Draws filled boxes and smooth-edged shapes into a pixel array stored row by row. The curved
 * shapes and strokes each supply a signed distance function to Shape, which visits the pixels near
 * the shape, turns distance into coverage and hands it to Blend. Blend reads the old pixel with At
 * and writes through Set, so overlapping shapes build up in call order. Drawing is clipped to the
 * image, which lets callers run over its edges.
 */
#include "resources/PixelPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

int Channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }

// Coverage of a pixel by a shape whose signed distance at its centre is d (negative inside).
double Coverage(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

// Projects the point onto the line and clamps the position to the segment, so beyond an end the
// distance is to that end point; this is what rounds the ends of strokes. A segment of zero length
// keeps t at 0 and acts as a single point, avoiding a division by zero.
double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((px - x0) * dx + (py - y0) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

}  // namespace

PixelPainter::PixelPainter(int width, int height, uint32_t background) {
    image_.width = width;
    image_.height = height;
    image_.pixels.assign(size_t(width) * size_t(height), background);
}

// Outside the image this returns 0, the same value as a black pixel, so the result alone can't
// tell the two apart.
uint32_t PixelPainter::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return 0;
    return image_.pixels[size_t(y) * size_t(image_.width) + size_t(x)];
}

void PixelPainter::Set(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    image_.pixels[size_t(y) * size_t(image_.width) + size_t(x)] = colour;
}

void PixelPainter::Blend(int x, int y, uint32_t colour, double coverage) {
    if (coverage <= 0) return;
    if (coverage >= 1) {
        Set(x, y, colour);
        return;
    }
    const uint32_t old = At(x, y);
    auto mix = [&](int shift) {
        // A weighted average per channel, rounded to nearest: 200 over 100 at coverage 0.25 gives
        // 125.
        return int(std::lround(Channel(old, shift) * (1 - coverage) + Channel(colour, shift) * coverage));
    };
    Set(x, y, SurfaceRgb(mix(16), mix(8), mix(0)));
}

void PixelPainter::FillBox(int x0, int y0, int x1, int y1, uint32_t colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image_.width - 1);
    y1 = std::min(y1, image_.height - 1);
    for (int y = y0; y <= y1; ++y) {
        uint32_t* row = image_.pixels.data() + size_t(y) * size_t(image_.width);
        // A box that is reversed or wholly off one side ends up with x0 > x1 after clipping; the
        // test keeps std::fill from getting a backward range.
        if (x0 <= x1) std::fill(row + x0, row + x1 + 1, colour);
    }
}

template <class Distance>
void PixelPainter::Shape(double minX, double minY, double maxX, double maxY, uint32_t colour,
                         Distance distance) {
    // Coverage fades to zero half a pixel outside the edge, so the bounds are widened by one pixel
    // to keep that soft rim.
    const int x0 = std::max(0, int(std::floor(minX - 1)));
    const int y0 = std::max(0, int(std::floor(minY - 1)));
    const int x1 = std::min(image_.width - 1, int(std::ceil(maxX + 1)));
    const int y1 = std::min(image_.height - 1, int(std::ceil(maxY + 1)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) Blend(x, y, colour, Coverage(distance(double(x), double(y))));
    }
}

void PixelPainter::Disc(double cx, double cy, double radius, uint32_t colour) {
    Shape(cx - radius, cy - radius, cx + radius, cy + radius, colour,
          [&](double x, double y) { return std::hypot(x - cx, y - cy) - radius; });
}

void PixelPainter::Ring(double cx, double cy, double radius, double thickness, uint32_t colour) {
    // A span of a full turn takes in every wrapped angle, so the end cap branch in Arc is not
    // reached.
    Arc(cx, cy, radius, thickness, 0, 2 * std::numbers::pi, colour);
}

void PixelPainter::Arc(double cx, double cy, double radius, double thickness, double a0, double a1,
                       uint32_t colour) {
    const double half = thickness / 2;
    const double outer = radius + half;
    const double span = a1 - a0;
    Shape(cx - outer, cy - outer, cx + outer, cy + outer, colour, [&](double x, double y) {
        // Screen y grows downwards; angles count counter-clockwise as seen on screen.
        double angle = std::atan2(cy - y, x - cx) - a0;
        // Wraps the angle, measured from a0, into one turn so that it compares with span even when
        // a0 is negative. For -pi/2 to pi/2, a point to the right gives pi/2, within the span of
        // pi; one to the left gives 3 pi/2, outside it. This relies on a1 not being below a0.
        angle -= 2 * std::numbers::pi * std::floor(angle / (2 * std::numbers::pi));
        if (angle <= span) return std::fabs(std::hypot(x - cx, y - cy) - radius) - half;
        // Outside the angular span: distance to the nearer end cap.
        auto cap = [&](double a) {
            return std::hypot(x - (cx + radius * std::cos(a)), y - (cy - radius * std::sin(a))) - half;
        };
        return std::min(cap(a0), cap(a1));
    });
}

void PixelPainter::Stroke(double x0, double y0, double x1, double y1, double thickness,
                          uint32_t colour) {
    const double half = thickness / 2;
    Shape(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half,
          std::max(y0, y1) + half, colour,
          [&](double x, double y) { return SegmentDistance(x, y, x0, y0, x1, y1) - half; });
}

void PixelPainter::RoundedBox(double x0, double y0, double x1, double y1, double radius, uint32_t top,
                              uint32_t bottom) {
    const double cx = (x0 + x1) / 2;
    const double cy = (y0 + y1) / 2;
    // Half extents of the inner box whose corners are the centres of the rounding. They stay
    // non-negative as long as radius is at most half the shorter side.
    const double hx = (x1 - x0) / 2 - radius;
    const double hy = (y1 - y0) / 2 - radius;
    const int first = std::max(0, int(std::floor(y0 - 1)));
    const int last = std::min(image_.height - 1, int(std::ceil(y1 + 1)));
    for (int y = first; y <= last; ++y) {
        // From y0 = 4 to y1 = 152, row 78 gives t = 0.5, an even mix. The lower limit of 1 on the
        // divisor covers a box of no height.
        const double t = std::clamp((y - y0) / std::max(1.0, y1 - y0), 0.0, 1.0);
        auto mix = [&](int shift) {
            return int(std::lround(Channel(top, shift) * (1 - t) + Channel(bottom, shift) * t));
        };
        const uint32_t colour = SurfaceRgb(mix(16), mix(8), mix(0));
        Shape(x0, y, x1, y, colour, [&](double x, double py) {
            // Shape takes one colour per call, so the box is painted a row at a time. Shape also
            // widens its bounds to the rows above and below; a distance of 1 gives those no
            // coverage, or neighbouring rows would be painted again in the wrong shade.
            if (int(py) != y) return 1.0;
            const double qx = std::max(std::fabs(x - cx) - hx, 0.0);
            const double qy = std::max(std::fabs(py - cy) - hy, 0.0);
            return std::hypot(qx, qy) - radius;
        });
    }
}
