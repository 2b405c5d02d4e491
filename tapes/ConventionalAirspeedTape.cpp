#include "tapes/ConventionalAirspeedTape.h"


#include "app/DemoApp.h"
#include "platform/gdi.h"
#include "tapes/Readouts.h"
#include "tapes/TapeDrawing.h"
#include "tapes/TapeNumbers.h"

int32_t upperWindowHeight = 0;
int32_t lowerWindowHeight = 0;
int32_t tapeBitmapWidth = 0;
int32_t tapeBitmapHeight = 0;

namespace {

constexpr int kSpeedMarginKnots = 40;    // knots of scale drawn beyond each end of the range
constexpr float kKnotsPerTapeHeight = 0.0125f;  // 1/80: the tape shows 80 knots
constexpr int kTickStepKnots = 10;
constexpr COLORREF kLabelTextColour = RGB(0, 0, 0);

// Row of a speed in the pre-rendered scale; the product is taken in single precision.
int32_t ScaleRow(const ConventionalAirspeedTape& tape, float speed) {
    const float product = (speed - float(tape.bitmapLowSpeed)) * tape.pixelsPerKnot;
    return tapeBitmapHeight - RoundHalfAway(product);
}

}  // namespace

ConventionalAirspeedTape::~ConventionalAirspeedTape() {
    if (tapeBitmap) {
        DeleteObject(tapeBitmap);
        tapeBitmap = nullptr;
    }
}

void ConventionalAirspeedTape::Build(HBITMAP background_, const AirspeedTapeConfig& record) {
    background = background_;
    config = record;  // bands by band assignment: their five configured ints only

    const Rect& r = config.tapeRect;
    const int tapeHeight = r.Height();
    centreY = (r.top + r.bottom) / 2;
    upperWindowHeight = tapeHeight / 2 - config.readoutHeight / 2 - 7;
    lowerWindowHeight = tapeHeight / 2 - config.readoutHeight / 2 - 8;
    pixelsPerKnot = float(tapeHeight - 6) * kKnotsPerTapeHeight;
    tapeBitmapWidth = (r.right - r.left) - 6;
    tapeBitmapHeight =
        TruncToInt(float(config.maxSpeed - config.minSpeed + 2 * kSpeedMarginKnots) * pixelsPerKnot);

    HDC windowDc = GetDC(demoApp.mainWindow);
    HDC memory = CreateCompatibleDC(nullptr);
    // A second Build replaces the scale instead of leaking the first one.
    if (tapeBitmap)
        DeleteObject(tapeBitmap);
    tapeBitmap = CreateCompatibleBitmap(windowDc, tapeBitmapWidth, tapeBitmapHeight);
    const HBITMAP previousBitmap = SelectObject(memory, tapeBitmap);

    const HBRUSH previousBrush = SelectObject(memory, demoApp.secondGreyBrush);
    PatBlt(memory, 0, 0, tapeBitmapWidth, tapeBitmapHeight, PATCOPY);

    bitmapLowSpeed = config.minSpeed - kSpeedMarginKnots;
    bitmapHighSpeed = config.maxSpeed + kSpeedMarginKnots;

    SpeedBand& red = config.bands[0];
    SpeedBand& green = config.bands[1];
    SpeedBand& white = config.bands[2];
    const int right = tapeBitmapWidth - 3;
    red.rectCount = 1;
    red.rects[0] = Rect(3, 0, right, ScaleRow(*this, float(red.lowSpeed)));
    green.rectCount = 1;
    green.rects[0] = Rect(3, ScaleRow(*this, float(green.highSpeed)), right, ScaleRow(*this, float(green.lowSpeed)));
    white.rectCount = 1;
    white.rects[0] = Rect(23, ScaleRow(*this, float(white.highSpeed)), right, ScaleRow(*this, float(white.lowSpeed)));

    SelectObject(memory, demoApp.redBrush);
    FillBand(memory, red, PATCOPY);
    SelectObject(memory, demoApp.greenBrush);
    FillBand(memory, green, PATCOPY);
    SelectObject(memory, demoApp.paleGreyBrush);
    FillBand(memory, white, PATCOPY);

    for (SpeedMarker& marker : config.markers)
        marker.y = ScaleRow(*this, float(marker.speed));

    const HPEN previousPen = SelectObject(memory, demoApp.bluePen);
    HorizontalLine(memory, 2, tapeBitmapWidth - 2, config.markers[0].y);
    SelectObject(memory, demoApp.redPen);
    HorizontalLine(memory, 2, tapeBitmapWidth - 2, config.markers[1].y);

    SelectObject(memory, demoApp.darkPen);
    const UINT previousAlign = SetTextAlign(memory, TA_RIGHT | TA_TOP);
    const int previousMode = SetBkMode(memory, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(memory, kLabelTextColour);
    const HFONT previousFont = SelectObject(memory, demoApp.tapeFont12);

    // Every multiple of 10 knots on the bitmap, negative speeds included.
    int32_t first = bitmapLowSpeed / kTickStepKnots * kTickStepKnots;
    if (first < bitmapLowSpeed)
        first += kTickStepKnots;
    const int32_t last = bitmapHighSpeed / kTickStepKnots * kTickStepKnots;
    for (int32_t v = first; v <= last; v += kTickStepKnots) {
        const int y = ScaleRow(*this, float(v));
        HorizontalLine(memory, 7, 18, y);
        TextOutNumber(memory, tapeBitmapWidth - 6, y - config.textHalfHeight, v);
    }

    SetTextAlign(memory, previousAlign);
    SetBkMode(memory, previousMode);
    SetTextColor(memory, previousColour);
    SelectObject(memory, previousFont);
    SelectObject(memory, previousBrush);
    SelectObject(memory, previousPen);
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);
    ReleaseDC(demoApp.mainWindow, windowDc);
}

void ConventionalAirspeedTape::Update(float airspeed) {
    currentAirspeed = airspeed;
    roundedAirspeed = RoundHalfAway(airspeed);
}

void ConventionalAirspeedTape::Render(float airspeed, HDC surface) {
    const Rect& r = config.tapeRect;
    const int width = r.Width();
    const int height = r.Height();

    HDC memory = CreateCompatibleDC(surface);
    const HBITMAP previousBitmap = SelectObject(memory, background);
    BitBlt(surface, r.left, r.top, width, height, memory, 0, 0, SRCCOPY);

    // Without a scale (no Build yet) only the background picture and the readout show.
    if (SelectObject(memory, tapeBitmap)) {
        const int yCur = ScaleRow(*this, airspeed);
        BitBlt(surface, r.left + 3, r.top + 3, width - 6, upperWindowHeight, memory, 0,
               yCur - height / 2 + 3, SRCCOPY);
        BitBlt(surface, r.left + 3, height + r.top - lowerWindowHeight - 3, width - 6, lowerWindowHeight,
               memory, 0, yCur + config.readoutHeight / 2 + 5, SRCCOPY);
    }
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);

    const UINT previousAlign = SetTextAlign(surface, TA_RIGHT | TA_BASELINE);
    const int previousMode = SetBkMode(surface, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(surface, kCreamText);
    const HFONT previousFont = SelectObject(surface, demoApp.tapeFont16);

    DrawAirspeedReadout(surface, r.right, centreY, currentAirspeed, roundedAirspeed);

    SetTextAlign(surface, previousAlign);
    SetBkMode(surface, previousMode);
    SetTextColor(surface, previousColour);
    SelectObject(surface, previousFont);
}

void ConventionalAirspeedTape::FillBand(HDC dc, const SpeedBand& band, DWORD rop) { FillBandRects(dc, band, rop); }
