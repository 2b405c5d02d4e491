// Cost of one Update of each non-linear tape model, cycling through speeds and altitudes
// that cover every case of the scales, as on a clock tick.
#include <benchmark/benchmark.h>

#include <iterator>

#include "nonlinear_airspeed/NonLinearAirspeedTape.h"
#include "nonlinear_altitude/NonLinearAltitudeTape.h"
#include "tapes/AirspeedTapeConfig.h"

namespace {

struct SpeedCase {
    float airspeed;
    float acceleration;
};

constexpr SpeedCase kSpeeds[] = {
    {0, 20},      {3, -5},   {42.5f, 5},   {100, 0},    {120, 0},    {180.3f, -5}, {240, 0},
    {250, 0},     {300, 5},  {390, 5},     {455.7f, -20}, {500, 0},  {612.2f, 20}, {780, 20},
};

constexpr float kAltitudes[] = {0,     35,    1027,  1149,  1151,  3000,  5321,  9999,
                                10000, 17919, 18000, 24000, 29500, 30000, 45000, 55000};

// The tape is set up once, outside the timed loop, and kept: each Update runs on what the previous
// case left in it.
void BM_NonLinearAirspeedUpdate(benchmark::State& state) {
    NonLinearAirspeedTape tape;
    AirspeedTapeConfig record;
    FillBuiltInAirspeedConfig(record, kNonLinearLinearZoneHeight);
    tape.config = record;
    tape.centreY = (record.tapeRect.top + record.tapeRect.bottom) / 2;
    for (int step : {100, 50, 10})
        tape.tickSteps.Append(step);
    size_t i = 0;
    for (auto _ : state) {
        const SpeedCase& c = kSpeeds[i];
        tape.Update(c.airspeed, c.acceleration);
        // Makes the compiler treat the tick count as used, so it cannot drop the work that
        // produces it.
        benchmark::DoNotOptimize(tape.ticks.size);
        // Wraps by comparison, which keeps a division out of the timed loop. The reported time is
        // an average over the 14 cases, not the cost of one.
        i = i + 1 == std::size(kSpeeds) ? 0 : i + 1;
    }
}
BENCHMARK(BM_NonLinearAirspeedUpdate);

void BM_NonLinearAltitudeUpdate(benchmark::State& state) {
    NonLinearAltitudeTape tape;
    // The device context and bitmap are null because the loop calls only Update and asks for no
    // drawing.
    tape.Init(HDC(), Rect(0, 0, 59, 362), HBITMAP());
    size_t i = 0;
    for (auto _ : state) {
        tape.Update(kAltitudes[i]);
        benchmark::DoNotOptimize(tape.ticks.size);
        // After the sixteenth altitude, 55000, the next iteration drops back to 0, so one large
        // jump is part of the average.
        i = i + 1 == std::size(kAltitudes) ? 0 : i + 1;
    }
}
BENCHMARK(BM_NonLinearAltitudeUpdate);

}  // namespace
