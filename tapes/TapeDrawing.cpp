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
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);
}

DefaultTextState::DefaultTextState(HDC dc)
    : dc_(dc),
      pen_(SelectObject(dc, demoApp.defaultPen)),
      font_(SelectObject(dc, demoApp.defaultFont)),
      mode_(SetBkMode(dc, TRANSPARENT)),
      align_(SetTextAlign(dc, TA_LEFT | TA_TOP)),
      colour_(SetTextColor(dc, RGB(0, 0, 0))) {}

DefaultTextState::~DefaultTextState() {
    SelectObject(dc_, font_);
    SelectObject(dc_, pen_);
    SetBkMode(dc_, mode_);
    SetTextAlign(dc_, align_);
    SetTextColor(dc_, colour_);
}
