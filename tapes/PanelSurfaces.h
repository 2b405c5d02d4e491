#pragma once
// The off-screen drawing surfaces and clip regions that the panels are composed in.
#include "platform/handles.h"

// A memory context with its own bitmap selected, and the bitmap the context held before,
// which must be selected back before the context and the bitmap are deleted.
struct DrawingSurface {
    HDC dc;
    HBITMAP bitmap;
    HBITMAP previousBitmap;
};

// Where a panel shows its tape: the airspeed surface's origin and the altitude tapes'.
constexpr int kAirspeedCopyX = 0;
constexpr int kAirspeedCopyY = 2;
constexpr int kAltitudeCopyX = 120;
constexpr int kAltitudeCopyY = 12;

// Owned by the tape framework; created at start-up, released when the main window goes.
extern DrawingSurface altitudeSurface;  // 59 x 362, both altitude tapes
extern DrawingSurface readoutSurface;   // 87 x 18, the vertical speed box

extern HRGN clipRegion1;        // rolling last digit of both airspeed readouts
extern HRGN clipRegion2;        // upper half of the non-linear airspeed linear zone
extern HRGN clipRegion3;        // lower half of that linear zone
extern HRGN readoutDigitsClip;  // rolling two-digit window of the non-linear altitude readout
extern HRGN upperBandClip;      // near ticks above the altitude readout
extern HRGN lowerBandClip;      // near ticks below it, away from the ground
extern HRGN lowerGroundClip;    // near ticks below it, near the ground
