#pragma once
// A small painter over a ResourceImage, for generating the program's pictures in code.
// Colours are 0x00RRGGBB; rectangles are given by their first and last pixel, inclusive.
#include <cstdint>
#include <utility>

#include "platform/resources.h"

class PixelPainter {
public:
    PixelPainter(int width, int height, uint32_t background);

    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    uint32_t At(int x, int y) const;
    void Set(int x, int y, uint32_t colour);
    // Mixes colour into the pixel by coverage 0..1.
    void Blend(int x, int y, uint32_t colour, double coverage);
    void FillBox(int x0, int y0, int x1, int y1, uint32_t colour);
    void HLine(int x0, int x1, int y, uint32_t colour) { FillBox(x0, y, x1, y, colour); }
    void VLine(int x, int y0, int y1, uint32_t colour) { FillBox(x, y0, x, y1, colour); }
    // Anti-aliased shapes in pixel-centre coordinates (pixel (x, y) has its centre at x, y).
    void Disc(double cx, double cy, double radius, uint32_t colour);
    void Ring(double cx, double cy, double radius, double thickness, uint32_t colour);
    // Part of a ring from angle a0 to a1 (radians, 0 to the right, counter-clockwise on screen).
    void Arc(double cx, double cy, double radius, double thickness, double a0, double a1,
             uint32_t colour);
    void Stroke(double x0, double y0, double x1, double y1, double thickness, uint32_t colour);
    // A box with rounded corners, shaded from `top` at y0 to `bottom` at y1.
    void RoundedBox(double x0, double y0, double x1, double y1, double radius, uint32_t top,
                    uint32_t bottom);

    ResourceImage Take() { return std::move(image_); }

private:
    template <class Distance>
    void Shape(double minX, double minY, double maxX, double maxY, uint32_t colour, Distance distance);

    ResourceImage image_;
};
