/*
 * Draws the numbers, labels, lines, band fills and picture copies that the painting routines
 * share, each with a few GDI calls on the caller's context. The two selectors set a starting state
 * from demoApp's default objects, and a DrawingStateSaver constructed before them puts the earlier
 * state back in its destructor. Nothing is kept here between calls.
 */
#include "tapes/TapeDrawing.h"

#include <cstring>

#include "app/DemoApp.h"

void TextOutNumber(HDC dc, int x, int y, int value) {
    char text[16];
    const int length = wsprintfA(text, "%d", value);
    TextOutA(dc, x, y, text, length);
}

void TextOutTwoDigits(HDC dc, int x, int y, int value) {
    char text[16];
    const int length = wsprintfA(text, "%02d", value);
    TextOutA(dc, x, y, text, length);
}

void TextOutLabel(HDC dc, int x, int y, const TickEntry& entry) {
    // The bound of 8 bytes ends the length at the end of the array even if no terminator is there.
    TextOutA(dc, x, y, entry.text, int(strnlen(entry.text, sizeof entry.text)));
}

void HorizontalLine(HDC dc, int x0, int x1, int y) {
    MoveToEx(dc, x0, y, nullptr);
    LineTo(dc, x1, y);
}

void FillBandRects(HDC dc, const SpeedBand& band, DWORD rop) {
    for (int i = 0; i < band.rectCount && i < 2; ++i) {
        const Rect& rect = band.rects[i];
        PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), rop);
    }
}

void CopyPicture(HDC dc, const Rect& area, HBITMAP picture) {
    HDC memory = CreateCompatibleDC(dc);
    const HBITMAP previousBitmap = SelectObject(memory, picture);
    BitBlt(dc, area.left, area.top, area.Width(), area.Height(), memory, 0, 0, SRCCOPY);
    // The picture is deselected before the context goes, so that its owner can select or delete it
    // afterwards.
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);
}

DrawingStateSaver::DrawingStateSaver(HDC dc)
    : dc_(dc),
      align_(GetTextAlign(dc)),
      colour_(GetTextColor(dc)),
      mode_(GetBkMode(dc)),
      pen_(GetCurrentObject(dc, OBJ_PEN)),
      brush_(GetCurrentObject(dc, OBJ_BRUSH)),
      font_(GetCurrentObject(dc, OBJ_FONT)) {}

// A pen, brush or font created by the routine leaves the context here, so it must be deleted only
// after this has run.
DrawingStateSaver::~DrawingStateSaver() {
    SetTextAlign(dc_, align_);
    SetTextColor(dc_, colour_);
    SetBkMode(dc_, mode_);
    SelectObject(dc_, pen_);
    SelectObject(dc_, brush_);
    SelectObject(dc_, font_);
}

void SelectPaintDefaults(HDC dc) {
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    SetTextColor(dc, demoApp.defaultTextColour);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, demoApp.defaultPen);
    SelectObject(dc, demoApp.defaultBrush);
    SelectObject(dc, demoApp.defaultFont);
}

void SelectTextDefaults(HDC dc) {
    SelectObject(dc, demoApp.defaultPen);
    SelectObject(dc, demoApp.defaultFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetTextColor(dc, RGB(0, 0, 0));
}
