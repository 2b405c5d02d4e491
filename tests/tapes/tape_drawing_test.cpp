// The drawing state saver every painting routine starts with.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "tapes/TapeDrawing.h"

namespace {

TEST(DrawingStateSaver, PutsBackEverySettingThatTheRoutineChanged) {
    HDC dc = CreateCompatibleDC(HDC());
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HPEN otherPen = CreatePen(PS_SOLID, 2, RGB(4, 5, 6));
    HBRUSH brush = CreateSolidBrush(RGB(7, 8, 9));
    HBRUSH otherBrush = CreateSolidBrush(RGB(10, 11, 12));
    LOGFONTA lf;
    lf.lfHeight = -12;
    HFONT font = CreateFontIndirectA(&lf);
    lf.lfHeight = -16;
    HFONT otherFont = CreateFontIndirectA(&lf);

    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    SetTextColor(dc, RGB(20, 30, 40));
    SetBkMode(dc, OPAQUE);
    // SelectObject hands back the object it displaces; these three handles are kept so that the
    // context's original objects can go back in at the end.
    const HPEN firstPen = SelectObject(dc, pen);
    const HBRUSH firstBrush = SelectObject(dc, brush);
    const HFONT firstFont = SelectObject(dc, font);
    {
        // The saver lives for this block alone, so its destructor has already put the settings
        // back when the expectations below run.
        const DrawingStateSaver saved(dc);
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        SetTextColor(dc, RGB(200, 100, 50));
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, otherPen);
        SelectObject(dc, otherBrush);
        SelectObject(dc, otherFont);
    }
    EXPECT_EQ(GetTextAlign(dc), TA_CENTER | TA_BASELINE);
    EXPECT_EQ(GetTextColor(dc), RGB(20, 30, 40));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    // Selecting the original pen again also reads the current one, since the return value is the
    // pen that the saver left in place.
    EXPECT_EQ(SelectObject(dc, firstPen), pen);
    EXPECT_EQ(SelectObject(dc, firstBrush), brush);
    EXPECT_EQ(SelectObject(dc, firstFont), font);

    // The test's own objects are out of the context by now, so they can be deleted.
    DeleteDC(dc);
    DeleteObject(pen);
    DeleteObject(otherPen);
    DeleteObject(brush);
    DeleteObject(otherBrush);
    DeleteObject(font);
    DeleteObject(otherFont);
}

}  // namespace
