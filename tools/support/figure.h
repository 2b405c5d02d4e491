#pragma once
// A documentation figure: pieces of the window, each in its own state, side by side, enlarged,
// with numbered call-outs drawn over them: a disc with the number, a line to what it means
// and a ring around that point.
#include <vector>

#include "platform/gdi.h"
#include "tools/support/headless_run.h"

namespace tooling {

struct Tile {
    RunSetup setup;
    RECT crop;  // in window client pixels (device pixels at a scale above 1)
};

constexpr COLORREF kPanelBackground = RGB(230, 230, 230);
constexpr int kTileGap = 12;

struct Callout {
    int number;
    POINT marker;  // where the numbered disc sits, in figure pixels before enlarging
    POINT target;  // what it points at; the same as marker for a disc alone
};

struct Figure {
    std::vector<Tile> tiles;  // left to right, top-aligned, a narrow gap between them
    int zoom = 1;             // each pixel becomes zoom x zoom pixels
    std::vector<Callout> callouts;
    COLORREF background = kPanelBackground;  // of the gaps and below shorter tiles
    int gap = kTileGap;
};

// False when the program cannot start; *picture is then untouched.
bool RenderFigure(const Figure& figure, Surface* picture);

}  // namespace tooling
