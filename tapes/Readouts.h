#pragma once
// The readout digits that the two airspeed tapes, and the two altitude tapes, draw alike.
// Both take the font, colour and alignment already selected, except where noted.
#include <cstdint>

#include "platform/handles.h"

// The airspeed readout right of `right` on the baseline centreY + 6: the tens and above,
// then the last digit in clipRegion1, where the next digit slides in from above as the
// fraction of a knot grows.
void DrawAirspeedReadout(HDC dc, int right, int centreY, float airspeed, int32_t roundedAirspeed);

// The altitude readout's hundreds in the large font, which stays selected. Below 100 ft they
// are left blank and the hatching shows.
void DrawAltitudeHundreds(HDC dc, int right, int centreY, int32_t hundreds);
