#pragma once
// The conventional altitude tape: its model's even scale, drawn with the readout drum.
#include "tapes/ConventionalAltitudeModel.h"

class ConventionalAltitudeTape : public ConventionalAltitudeModel {
public:
    void Render(HDC dc) override;
};
