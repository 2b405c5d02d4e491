#pragma once
// The non-linear airspeed tape: a linear zone of five knots either side of the airspeed,
// with the rest of the scale squeezed above and below it by a square-root law.
#include <cstdint>

#include "platform/handles.h"
#include "tapes/AirspeedTapeConfig.h"
#include "tapes/Rect.h"
#include "tapes/TickList.h"

// A growable array of ints that grows by exactly one element on each append.
class StepSizeList {
public:
    StepSizeList() = default;
    ~StepSizeList() { Clear(); }
    StepSizeList(const StepSizeList&) = delete;
    StepSizeList& operator=(const StepSizeList&) = delete;

    void Append(int32_t value);
    void Clear();

    const int32_t* begin() const { return items; }
    const int32_t* end() const { return items + count; }

    int32_t* items = nullptr;
    int32_t count = 0;
};

class NonLinearAirspeedTape {
public:
    // Tick list kind of a scale label; entries of any other kind are ignored.
    static constexpr int32_t kScaleLabel = 0;

    NonLinearAirspeedTape() = default;
    ~NonLinearAirspeedTape();
    NonLinearAirspeedTape(const NonLinearAirspeedTape&) = delete;
    NonLinearAirspeedTape& operator=(const NonLinearAirspeedTape&) = delete;

    // Recomputes every derived field and rebuilds ticks for this airspeed and acceleration.
    void Update(float airspeed, float acceleration);
    void Render(HDC dc, Rect area);
    // Fills the band's valid rectangles with the brush selected in dc.
    void FillBand(HDC dc, const SpeedBand& band);

    // Internal operations of Update, public for the tests.
    double CompressedOffset(double speed, double edge, double factor) const;
    int32_t CompressedY(double speed) const;
    int32_t LinearY(double speed) const;
    void ComputeBand(SpeedBand& band);
    void UpdateTrend(float acceleration);

    HBITMAP background;
    StepSizeList tickSteps;  // label steps in knots, coarsest first
    AirspeedTapeConfig config;
    TickList ticks;  // scale labels of the last Update, in the order found
    int32_t centreY = 0;
    double upperFactor = 1.0;  // pixels per square-root knot above the linear zone
    double lowerFactor = 1.0;  // pixels per square-root knot below it
    float airspeed = 0.0f;
    int32_t roundedAirspeed = 0;
    float trendSpeed = 0.0f;
    int32_t trendY = 0;
    float upperEdgeSpeed = 0.0f;
    float lowerEdgeSpeed = 0.0f;
    int32_t upperEdgeY = 0;
    int32_t lowerEdgeY = 0;

private:
    void BuildScaleLabels();
    bool OverlapsListedLabel(float distance) const;
    int32_t RowAboveBox() const;
    int32_t RowBelowBox() const;
};
