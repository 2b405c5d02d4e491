/*
 * Draws one frame: the background picture, then the readout digits, then the marks and labels. It
 * works out no altitude itself, so Update must run first to fill the drum fields and the tick
 * list.
 */
#include "tapes/ConventionalAltitudeTape.h"

#include "app/DemoApp.h"
#include "platform/gdi.h"
#include "tapes/Readouts.h"
#include "tapes/TapeDrawing.h"

void ConventionalAltitudeTape::Render(HDC dc) {
    const DrawingStateSaver saved(dc);
    SelectTextDefaults(dc);
    CopyPicture(dc, area, background);

    SetTextColor(dc, kWhiteText);
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    const int c = (area.top + area.bottom) / 2;

    DrawAltitudeHundreds(dc, area.right, c, hundreds);

    // Must follow DrawAltitudeHundreds, which leaves its larger font selected when it draws.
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
            // The entry is already 3 rows above its mark, so a mark at row 100 has its text top at
            // row 90.
            TextOutLabel(dc, area.right - 6, entry.y - 7, entry);
        } else if (entry.kind == kTickMark) {
            HorizontalLine(dc, area.left + 6, area.left + 16, entry.y);
        }
    }
}
