#include "nonlinear_airspeed/NonLinearAirspeedTape.h"

void StepSizeList::Append(int32_t value) {
    int32_t* grown = new int32_t[count + 1];
    for (int32_t i = 0; i < count; ++i)
        grown[i] = items[i];
    grown[count] = value;
    delete[] items;
    items = grown;
    ++count;
}

void StepSizeList::Clear() {
    delete[] items;
    items = nullptr;
    count = 0;
}

NonLinearAirspeedTape::~NonLinearAirspeedTape() { tickSteps.Clear(); }

void NonLinearAirspeedTape::Update(float, float) {}
double NonLinearAirspeedTape::CompressedOffset(double, double, double) const { return 0.0; }
int32_t NonLinearAirspeedTape::CompressedY(double) const { return -1; }
int32_t NonLinearAirspeedTape::LinearY(double) const { return centreY; }
void NonLinearAirspeedTape::ComputeBand(SpeedBand&) {}
void NonLinearAirspeedTape::UpdateTrend(float) {}
void NonLinearAirspeedTape::BuildScaleLabels() {}
bool NonLinearAirspeedTape::OverlapsListedLabel(float) const { return false; }
int32_t NonLinearAirspeedTape::RowAboveBox() const { return 0; }
int32_t NonLinearAirspeedTape::RowBelowBox() const { return 0; }
