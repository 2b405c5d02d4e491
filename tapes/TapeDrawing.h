#pragma once
// Small drawing steps that every tape's Render takes the same way.
#include "platform/gdi.h"
#include "tapes/AirspeedTapeConfig.h"
#include "tapes/Rect.h"
#include "tapes/TickList.h"

// Text colours on the tape bodies: cream for the airspeed readouts, the altitude labels and
// the vertical speed; near-white for the altitude readouts and the airspeed linear zone labels.
constexpr COLORREF kCreamText = RGB(253, 252, 215);
constexpr COLORREF kWhiteText = RGB(254, 254, 254);

// A value as "%d", or as "%02d" for the two-digit windows of the altitude readouts.
void TextOutNumber(HDC dc, int x, int y, int value);
void TextOutTwoDigits(HDC dc, int x, int y, int value);

// The label text of a tick entry.
void TextOutLabel(HDC dc, int x, int y, const TickEntry& entry);

// From x0 up to, not including, x1 on row y, with the selected pen.
void HorizontalLine(HDC dc, int x0, int x1, int y);

// Fills the valid rectangles of a band (none, A, or A and B) with the selected brush.
void FillBandRects(HDC dc, const SpeedBand& band, DWORD rop);

// Copies the top-left corner of a picture over area.
void CopyPicture(HDC dc, const Rect& area, HBITMAP picture);

// Saves the drawing state of a context that a painting routine may change (text alignment,
// text colour, background mode, pen, brush and font) and puts it back when it goes out of
// scope. Every painting routine starts with one.
class DrawingStateSaver {
public:
    explicit DrawingStateSaver(HDC dc);
    ~DrawingStateSaver();
    DrawingStateSaver(const DrawingStateSaver&) = delete;
    DrawingStateSaver& operator=(const DrawingStateSaver&) = delete;

private:
    HDC dc_;
    UINT align_;
    COLORREF colour_;
    int mode_;
    HPEN pen_;
    HBRUSH brush_;
    HFONT font_;
};

// Where the main window's and the panels' paints start: the default pen, brush, font and
// text colour, transparent text on the left baseline.
void SelectPaintDefaults(HDC dc);
// Where the tapes' text starts: the default pen and font, transparent black text at the left
// top. The brush is left as it is.
void SelectTextDefaults(HDC dc);
