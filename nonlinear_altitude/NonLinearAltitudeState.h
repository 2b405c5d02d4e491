#pragma once
// State that the non-linear altitude tape's Update leaves for its Render and Overlay.
#include "tapes/Rect.h"

extern int altitudeFeet;  // the altitude in whole feet of the last Update
extern int altitudeTens;  // altitudeFeet truncated to a multiple of 10
extern int nearGround;    // 1 when the lower linear zone runs down to 0 ft
extern int groundY;       // top row of the ground block; the tape bottom when none shows
extern int markerY;       // row of the 18000-ft marker line; -1 when hidden

// The vertical speed box last drawn by Overlay, relative to the tape surface's origin; all 0
// at start.
extern Rect vsiPrevBox;
