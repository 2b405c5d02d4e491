#include "tapes/ConventionalAirspeedTape.h"

int32_t upperWindowHeight = 0;
int32_t lowerWindowHeight = 0;
int32_t tapeBitmapWidth = 0;
int32_t tapeBitmapHeight = 0;

ConventionalAirspeedTape::~ConventionalAirspeedTape() {}

void ConventionalAirspeedTape::Build(HBITMAP, const AirspeedTapeConfig&) {}

void ConventionalAirspeedTape::Update(float) {}

void ConventionalAirspeedTape::Render(float, HDC) {}

void ConventionalAirspeedTape::FillBand(HDC, const SpeedBand&, DWORD) {}
