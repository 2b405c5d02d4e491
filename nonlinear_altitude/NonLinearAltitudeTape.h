#pragma once
// The non-linear altitude tape: linear zones around the readout, square-root compressed
// zones beyond them up to a scale top that grows with the altitude, and the ground. Its
// model (NonLinearAltitudeModel) computes the scale; this class draws it.
#include "nonlinear_altitude/NonLinearAltitudeModel.h"

class NonLinearAltitudeTape : public NonLinearAltitudeModel {
public:
    void Render(HDC dc) override;
    // The vertical speed indicator beside the tape, drawn on the panel.
    void Overlay(HDC dc, float altitude, float verticalSpeed, int x, int y) override;
};
