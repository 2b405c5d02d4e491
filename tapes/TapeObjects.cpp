#include "tapes/TapeObjects.h"

// All six live in this one file so that their relative order is the order of definition;
// their init priority puts them ahead of DemoApp, whatever the link order.
__attribute__((init_priority(kTapeObjectsInitPriority))) AirspeedTapeConfig nonLinearAirspeedConfig;
__attribute__((init_priority(kTapeObjectsInitPriority))) AirspeedTapeConfig conventionalAirspeedConfig;
__attribute__((init_priority(kTapeObjectsInitPriority))) NonLinearAirspeedTape nonLinearAirspeedTape;
__attribute__((init_priority(kTapeObjectsInitPriority))) ConventionalAirspeedTape conventionalAirspeedTape;
__attribute__((init_priority(kTapeObjectsInitPriority))) NonLinearAltitudeTape nonLinearAltitudeTape;
__attribute__((init_priority(kTapeObjectsInitPriority))) ConventionalAltitudeTape conventionalAltitudeTape;
