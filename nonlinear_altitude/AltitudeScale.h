#pragma once
// The non-linear altitude scale that the tape and the vertical speed indicator beside it
// must draw alike: rows per foot of the linear zones, their edges, and the square-root
// offset of the compressed zones beyond them.
#include <cmath>

#include "tapes/TapeNumbers.h"

inline constexpr double kLinearRowsPerFoot = 0.14;

// The values at the outer edges of the linear zones above and below an altitude in whole feet.
inline int UpperZoneEdge(int altitudeFeet) { return ((altitudeFeet + 110) / 100 + 4) * 100; }
inline int LowerZoneEdge(int altitudeFeet) { return ((altitudeFeet - 30) / 100 - 4) * 100; }

// Rows of a value d feet (d >= 0) into a compressed zone of factor k: 0 at the zone's edge.
inline int CompressedRows(double d, double k) { return d == 0 ? 0 : TruncToInt(std::sqrt(d) * k); }
