#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "nonlinear_altitude/NonLinearAltitudeTape.h"

void NonLinearAltitudeTape::Render(HDC) {}
