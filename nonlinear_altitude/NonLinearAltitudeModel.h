#pragma once
// The model half of the non-linear altitude tape: for an altitude, the tick list and the
// module state (NonLinearAltitudeState.h) that the tape's Render and Overlay draw from.
// Standard library only, so that it can be tested without a drawing service.
#include "tapes/TapeBase.h"

class NonLinearAltitudeModel : public TapeBase {
public:
    // Tick list kinds.
    static constexpr int32_t kScaleLabel = 0;
    static constexpr int32_t kNearAbove = 10001;
    static constexpr int32_t kNearBelow = 10002;

    void Init(HDC dc, Rect area, HBITMAP background) override { InitAltitudeTape(dc, area, background); }
    // Rebuilds ticks and the module state for an altitude in whole feet. A negative or
    // non-finite altitude, or one beyond a billion feet where the scale's integer
    // arithmetic would overflow, keeps the previous state.
    void Update(float altitude) override;
    // The model alone draws nothing; the tape draws the vertical speed indicator here.
    void Overlay(HDC, float, float, int, int) override {}

    // The altitude band (0 to bandCount) that picks the labelled values, and the value at
    // the top of the upper compressed zone, for an altitude in whole feet.
    static int LabelBand(int altitudeFeet);
    static int TapeScaleTop(int altitudeFeet);
};
