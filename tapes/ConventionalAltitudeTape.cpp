#include "tapes/ConventionalAltitudeTape.h"

void ConventionalAltitudeTape::Update(float) {}

void ConventionalAltitudeTape::Render(HDC) {}
