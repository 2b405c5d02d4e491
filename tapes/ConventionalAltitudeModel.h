#pragma once
// The model half of the conventional altitude tape: an even scale of ticks and labels
// rebuilt on every Update. Standard library only, so that it can be tested without a
// drawing service.
#include "tapes/TapeBase.h"

class ConventionalAltitudeModel : public TapeBase {
public:
    // Tick list kinds.
    static constexpr int32_t kLabel = 0;
    static constexpr int32_t kTickMark = 5000;

    void Init(HDC dc, Rect area, HBITMAP background) override { InitAltitudeTape(dc, area, background); }
    void Update(float altitude) override;
    void Overlay(HDC, float, float, int, int) override {}
};
