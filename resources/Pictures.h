#pragma once
// The program's pictures, generated in code: the tape backgrounds, the vertical speed box,
// the maker's logo and the program icons. Colours are 0x00RRGGBB.
#include "platform/resources.h"
#include "resources/PixelPainter.h"

namespace pictures {

// Tape backgrounds: 59 x 362.
constexpr int kTapeWidth = 59;
constexpr int kTapeHeight = 362;
constexpr uint32_t kTapeBody = SurfaceRgb(100, 100, 95);
constexpr uint32_t kFrameLine = SurfaceRgb(65, 65, 65);    // outer and inner line of the frame
constexpr uint32_t kFrameMiddle = SurfaceRgb(55, 55, 55);  // middle line of the frame, separators
constexpr uint32_t kBevelLight = SurfaceRgb(140, 140, 140);
constexpr uint32_t kBevelDark = SurfaceRgb(75, 75, 75);
constexpr uint32_t kWindowBlack = SurfaceRgb(0, 0, 0);
constexpr uint32_t kHatchGreen = SurfaceRgb(0, 128, 0);
constexpr uint32_t kBlueBand = SurfaceRgb(63, 92, 122);
// Greys the pictures share with the window they are drawn on (whose brushes take the same
// levels): the panels' background shows beyond the tapes' rounded corners, the centre
// column's around the logo.
constexpr int kPanelGreyLevel = 230;
constexpr int kColumnGreyLevel = 190;
constexpr uint32_t kPanelGrey = SurfaceRgb(kPanelGreyLevel, kPanelGreyLevel, kPanelGreyLevel);
constexpr uint32_t kColumnGrey = SurfaceRgb(kColumnGreyLevel, kColumnGreyLevel, kColumnGreyLevel);

// Vertical speed box: 87 x 18.
constexpr int kBoxWidth = 87;
constexpr int kBoxHeight = 18;
constexpr uint32_t kBoxWhite = SurfaceRgb(255, 255, 255);
constexpr uint32_t kBoxGrey = SurfaceRgb(128, 128, 128);
constexpr uint32_t kArrowGrey = SurfaceRgb(30, 30, 30);

constexpr int kLogoWidth = 199;
constexpr int kLogoHeight = 157;

ResourceImage AirspeedTape();           // bitmap 129
ResourceImage ReadoutBox();             // bitmap 130
ResourceImage NonLinearAltitudeTape();  // bitmap 131
ResourceImage AltitudeTape();           // bitmap 132
ResourceImage Logo();                   // bitmap 133
// The program icon in the classic 16-colour palette, size 32 or 16.
ResourceImage ProgramIcon(int size);

}  // namespace pictures
