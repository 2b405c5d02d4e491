#include "nonlinear_airspeed/NonLinearAirspeedTape.h"

void NonLinearAirspeedTape::Render(HDC, Rect) {}

void NonLinearAirspeedTape::FillBand(HDC, const SpeedBand&) {}
