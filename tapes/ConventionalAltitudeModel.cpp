#include "tapes/ConventionalAltitudeModel.h"

#include <cmath>

#include "tapes/TapeNumbers.h"

namespace {

constexpr int32_t kHalfRangeFeet = 550;  // the tape shows 550 ft either side of the altitude
constexpr int32_t kTickStepFeet = 100;
constexpr int32_t kTickExclusion = 1;   // rows beyond the readout half height kept free of marks
constexpr int32_t kLabelExclusion = 4;  // and of labels
constexpr int32_t kLabelRaise = 3;      // a label entry sits this many rows above its mark

}  // namespace

void ConventionalAltitudeModel::Update(float altitude) {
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
