#pragma once
// The static tape objects and the airspeed configuration records they are set up from.
#include "nonlinear_airspeed/NonLinearAirspeedTape.h"
#include "nonlinear_altitude/NonLinearAltitudeTape.h"
#include "tapes/AirspeedTapeConfig.h"
#include "tapes/ConventionalAirspeedTape.h"
#include "tapes/ConventionalAltitudeTape.h"

// Constructed before any object of a later init priority (200 here; DemoApp comes later),
// in the order declared below, and so destroyed in the reverse order at exit.
constexpr int kTapeObjectsInitPriority = 200;

extern AirspeedTapeConfig nonLinearAirspeedConfig;
extern AirspeedTapeConfig conventionalAirspeedConfig;
extern NonLinearAirspeedTape nonLinearAirspeedTape;
extern ConventionalAirspeedTape conventionalAirspeedTape;
extern NonLinearAltitudeTape nonLinearAltitudeTape;
extern ConventionalAltitudeTape conventionalAltitudeTape;
