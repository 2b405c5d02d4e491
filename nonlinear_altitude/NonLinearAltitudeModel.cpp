#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "nonlinear_altitude/NonLinearAltitudeTape.h"

int altitudeFeet = 0;
int altitudeTens = 0;
int nearGround = 0;
int groundY = 0;
int markerY = 0;
Rect vsiPrevBox;

void NonLinearAltitudeTape::Update(float) {}
