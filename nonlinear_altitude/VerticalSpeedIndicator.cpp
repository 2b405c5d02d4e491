#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "nonlinear_altitude/NonLinearAltitudeTape.h"

void NonLinearAltitudeTape::Overlay(HDC, float, float, int, int) {}
