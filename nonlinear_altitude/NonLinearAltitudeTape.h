#pragma once
// The non-linear altitude tape: linear zones around the readout, square-root compressed
// zones beyond them up to a scale top that grows with the altitude, and the ground.
#include "tapes/TapeBase.h"

class NonLinearAltitudeTape : public TapeBase {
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
    void Render(HDC dc) override;
    // The vertical speed indicator beside the tape, drawn on the panel.
    void Overlay(HDC dc, float altitude, float verticalSpeed, int x, int y) override;

    // The altitude band (0 to bandCount) that picks the labelled values, and the value at
    // the top of the upper compressed zone, for an altitude in whole feet.
    static int LabelBand(int altitudeFeet);
    static int TapeScaleTop(int altitudeFeet);
};
