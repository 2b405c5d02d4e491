#include "tapes/ConventionalAltitudeTape.h"

#include <cmath>

#include "app/DemoApp.h"
#include "platform/gdi.h"
#include "tapes/Readouts.h"
#include "tapes/TapeDrawing.h"
#include "tapes/TapeNumbers.h"

namespace {

constexpr int32_t kHalfRangeFeet = 550;  // the tape shows 550 ft either side of the altitude
constexpr int32_t kTickStepFeet = 100;
constexpr int32_t kTickExclusion = 1;   // rows beyond the readout half height kept free of marks
constexpr int32_t kLabelExclusion = 4;  // and of labels
constexpr int32_t kLabelRaise = 3;      // a label entry sits this many rows above its mark

}  // namespace

void ConventionalAltitudeTape::Update(float altitude) {
    if (!(altitude >= 0.0f) || std::isinf(altitude))
        return;
    ticks.Clear();

    const int32_t a = TruncToInt(altitude);
    SetDrumFields(a);

    const double scale = double(halfSpan) / kHalfRangeFeet;
    const int32_t markTop = centreY - readoutHalfHeight - kTickExclusion;
    const int32_t markBottom = centreY + readoutHalfHeight + kTickExclusion;
    const int32_t labelTop = centreY - readoutHalfHeight - kLabelExclusion;
    const int32_t labelBottom = centreY + readoutHalfHeight + kLabelExclusion;

    for (int32_t v = (a + kHalfRangeFeet) / kTickStepFeet * kTickStepFeet; v >= a - kHalfRangeFeet;
         v -= kTickStepFeet) {
        const int32_t y = v < a ? int32_t(double(a - v) * scale + centreY)
                                : int32_t(centreY - double(v - a) * scale);
        if (y >= markTop && y <= markBottom)
            continue;
        TickEntry mark;
        mark.kind = kTickMark;
        mark.value = v;
        mark.y = y;
        ticks.PushBack(mark);
        if (y >= labelTop && y <= labelBottom)
            continue;
        TickEntry label;
        label.kind = kLabel;
        label.value = v;
        label.y = y - kLabelRaise;
        FormatTickText(label.text, v);
        ticks.PushBack(label);
    }
}

void ConventionalAltitudeTape::Render(HDC dc) {
    const DefaultTextState saved(dc);
    CopyPicture(dc, area, background);

    SetTextColor(dc, kWhiteText);
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    const int c = (area.top + area.bottom) / 2;

    DrawAltitudeHundreds(dc, area.right, c, hundreds);

    SelectObject(dc, demoApp.tapeFont14);
    const int drumX = area.right - 6;
    TextOutTwoDigits(dc, drumX, c + 5, drumTens);
    TextOutTwoDigits(dc, drumX, c - 6, drumTensAbove);
    TextOutTwoDigits(dc, drumX, c + 16, drumTensBelow);

    SelectObject(dc, demoApp.tapeFont12);
    SetTextColor(dc, kCreamText);
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    SelectObject(dc, demoApp.darkPen);

    for (const TickEntry& entry : ticks) {
        if (entry.kind == kLabel) {
            TextOutLabel(dc, area.right - 6, entry.y - 7, entry);
        } else if (entry.kind == kTickMark) {
            HorizontalLine(dc, area.left + 6, area.left + 16, entry.y);
        }
    }
}
