#pragma once
// The conventional airspeed tape: an evenly divided scale pre-rendered once into a tall
// bitmap, of which each frame copies the two pieces visible above and below the readout.
#include <cstdint>

#include "platform/handles.h"
#include "tapes/AirspeedTapeConfig.h"

class ConventionalAirspeedTape {
public:
    ConventionalAirspeedTape() = default;
    ~ConventionalAirspeedTape();  // deletes tapeBitmap
    ConventionalAirspeedTape(const ConventionalAirspeedTape&) = delete;
    ConventionalAirspeedTape& operator=(const ConventionalAirspeedTape&) = delete;

    void Build(HBITMAP background, const AirspeedTapeConfig& config);
    void Update(float airspeed);
    void Render(float airspeed, HDC surface);
    // The band's rectangles, in the brush selected in dc, with the given raster operation.
    void FillBand(HDC dc, const SpeedBand& band, DWORD rop);

    HBITMAP background;
    HBITMAP tapeBitmap;
    AirspeedTapeConfig config;
    int32_t bitmapLowSpeed = 0;
    int32_t bitmapHighSpeed = 0;
    int32_t centreY = 0;
    float pixelsPerKnot = 1.0f;
    float currentAirspeed = 0.0f;
    int32_t roundedAirspeed = 0;
};

// Computed by Build from the configuration record.
extern int32_t upperWindowHeight;
extern int32_t lowerWindowHeight;
extern int32_t tapeBitmapWidth;
extern int32_t tapeBitmapHeight;
