#pragma once
// Abstract base of the two altitude tapes: the tick list, the tape geometry derived from
// its drawing area, and the readout drum fields.
#include <cstdint>

#include "platform/handles.h"
#include "tapes/Rect.h"
#include "tapes/TickList.h"

class TapeBase {
public:
    TapeBase() = default;
    virtual ~TapeBase() = default;  // the list's destructor clears it and frees its sentinel
    TapeBase(const TapeBase&) = delete;
    TapeBase& operator=(const TapeBase&) = delete;

    // Stores the area and background and derives centreY, halfSpan and readoutHalfHeight.
    // The drawing context is not used.
    virtual void Init(HDC dc, Rect area, HBITMAP background);
    virtual void Update(float altitude) = 0;
    virtual void Render(HDC dc);
    virtual void Overlay(HDC dc, float altitude, float verticalSpeed, int x, int y) = 0;

    TickList ticks;
    HBITMAP background;
    int32_t centreY = 0;
    int32_t halfSpan = 0;
    int32_t readoutHalfHeight = 0;
    int32_t bandCount = 0;
    Rect area;
    int32_t linearZoneLength = 0;
    int32_t hundreds = 0;
    int32_t drumTens = 0;
    int32_t drumTensAbove = 0;
    int32_t drumTensBelow = 0;

protected:
    // The Init both altitude tapes use: the base Init, then their band count and zone length.
    void InitAltitudeTape(HDC dc, Rect area, HBITMAP background);
    // hundreds and the three drum rows for an altitude truncated to whole feet.
    void SetDrumFields(int32_t altitudeFeet);
};
