#pragma once
// A number as text with `digits` significant digits, keeping the decimal point: 5 -> "5.",
// 19.8 -> "19.8", 0 -> "0."; magnitudes that do not fit fixed notation (below 0.1, or with
// more than `digits` digits before the point) in exponent form, e.g. "1.5e-003".
// `destination` must hold 20 characters; `digits` is held to 1..12 so that it always does.
// Returns `destination`.
char* FormatSignificant(double value, int digits, char* destination);
// As FormatSignificant, but never with more than `digits` digits after the point, so that a
// small value stays in fixed notation and fits a readout: -0.03743 -> "-0.0374", 0.00004 -> "0.".
// Values with `digits` digits or fewer before the point read as FormatSignificant gives them.
char* FormatReadoutNumber(double value, int digits, char* destination);
