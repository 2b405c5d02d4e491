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

// The sizes of the readout windows and of the scale bitmap, its rows per knot and its speeds.
void SetScaleGeometry(ConventionalAirspeedTape& tape) {
    const AirspeedTapeConfig& config = tape.config;
    const Rect& r = config.tapeRect;
    const int tapeHeight = r.Height();
    tape.centreY = (r.top + r.bottom) / 2;
    upperWindowHeight = tapeHeight / 2 - config.readoutHeight / 2 - 7;
    lowerWindowHeight = tapeHeight / 2 - config.readoutHeight / 2 - 8;
    tape.pixelsPerKnot = float(tapeHeight - 6) * kKnotsPerTapeHeight;
    tapeBitmapWidth = (r.right - r.left) - 6;
    tapeBitmapHeight =
        TruncToInt(float(config.maxSpeed - config.minSpeed + 2 * kSpeedMarginKnots) * tape.pixelsPerKnot);
    tape.bitmapLowSpeed = config.minSpeed - kSpeedMarginKnots;
    tape.bitmapHighSpeed = config.maxSpeed + kSpeedMarginKnots;
}

// Each band one rectangle on the scale bitmap, the white one narrower; the markers' rows.
void PlaceBandsAndMarkers(ConventionalAirspeedTape& tape) {
    SpeedBand& red = tape.config.bands[0];
    SpeedBand& green = tape.config.bands[1];
    SpeedBand& white = tape.config.bands[2];
    const int right = tapeBitmapWidth - 3;
    red.rectCount = 1;
    red.rects[0] = Rect(3, 0, right, ScaleRow(tape, float(red.lowSpeed)));
    green.rectCount = 1;
    green.rects[0] = Rect(3, ScaleRow(tape, float(green.highSpeed)), right, ScaleRow(tape, float(green.lowSpeed)));
    white.rectCount = 1;
    white.rects[0] = Rect(23, ScaleRow(tape, float(white.highSpeed)), right, ScaleRow(tape, float(white.lowSpeed)));
    for (SpeedMarker& marker : tape.config.markers)
        marker.y = ScaleRow(tape, float(marker.speed));
}

// The whole scale into the bitmap selected in memory: grey, the bands, the marker lines,
// and a tick and a label for every multiple of 10 knots, negative speeds included.
void DrawScale(ConventionalAirspeedTape& tape, HDC memory) {
    const DrawingStateSaver saved(memory);
    SelectObject(memory, demoApp.secondGreyBrush);
    PatBlt(memory, 0, 0, tapeBitmapWidth, tapeBitmapHeight, PATCOPY);

    const SpeedBand* bands = tape.config.bands;
    SelectObject(memory, demoApp.redBrush);
    tape.FillBand(memory, bands[0], PATCOPY);
    SelectObject(memory, demoApp.greenBrush);
    tape.FillBand(memory, bands[1], PATCOPY);
    SelectObject(memory, demoApp.paleGreyBrush);
    tape.FillBand(memory, bands[2], PATCOPY);

    SelectObject(memory, demoApp.bluePen);
    HorizontalLine(memory, 2, tapeBitmapWidth - 2, tape.config.markers[0].y);
    SelectObject(memory, demoApp.redPen);
    HorizontalLine(memory, 2, tapeBitmapWidth - 2, tape.config.markers[1].y);

    SelectObject(memory, demoApp.darkPen);
    SetTextAlign(memory, TA_RIGHT | TA_TOP);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, kLabelTextColour);
    SelectObject(memory, demoApp.tapeFont12);
    int32_t first = tape.bitmapLowSpeed / kTickStepKnots * kTickStepKnots;
    if (first < tape.bitmapLowSpeed)
        first += kTickStepKnots;
    const int32_t last = tape.bitmapHighSpeed / kTickStepKnots * kTickStepKnots;
    for (int32_t v = first; v <= last; v += kTickStepKnots) {
        const int y = ScaleRow(tape, float(v));
        HorizontalLine(memory, 7, 18, y);
        TextOutNumber(memory, tapeBitmapWidth - 6, y - tape.config.textHalfHeight, v);
    }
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
    SetScaleGeometry(*this);
    PlaceBandsAndMarkers(*this);

    HDC windowDc = GetDC(demoApp.mainWindow);
    HDC memory = CreateCompatibleDC(nullptr);
    // A second Build replaces the scale instead of leaking the first one.
    if (tapeBitmap)
        DeleteObject(tapeBitmap);
    tapeBitmap = CreateCompatibleBitmap(windowDc, tapeBitmapWidth, tapeBitmapHeight);
    const HBITMAP previousBitmap = SelectObject(memory, tapeBitmap);
    DrawScale(*this, memory);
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

    const DrawingStateSaver saved(surface);
    SetTextAlign(surface, TA_RIGHT | TA_BASELINE);
    SetBkMode(surface, TRANSPARENT);
    SetTextColor(surface, kCreamText);
    SelectObject(surface, demoApp.tapeFont16);
    DrawAirspeedReadout(surface, r.right, centreY, currentAirspeed, roundedAirspeed);
}

void ConventionalAirspeedTape::FillBand(HDC dc, const SpeedBand& band, DWORD rop) { FillBandRects(dc, band, rop); }
