#pragma once
// Pixel checks for picture tests: exact colours at points and spans, the box of inked
// pixels, and a PNG of the picture beside the build when a test has failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <source_location>
#include <string>
#include <vector>

#include "platform/gdi.h"

// The surface of the bitmap selected into a memory context (null for other contexts).
const Surface* ContextSurface(HDC dc);

// A surface pixel's channels.
inline int Red(uint32_t p) { return int((p >> 16) & 0xFF); }
inline int Green(uint32_t p) { return int((p >> 8) & 0xFF); }
inline int Blue(uint32_t p) { return int(p & 0xFF); }

// "R100 G100 B95" for failure messages.
std::string DescribePixel(uint32_t pixel);
// A drawing colour in GoogleTest's messages, as "RGB(253, 252, 215)".
void PrintTo(COLORREF colour, std::ostream* out);

void expectPixel(const Surface& surface, int x, int y, uint32_t expected,
                 std::source_location where = std::source_location::current());
void expectPixel(HDC dc, int x, int y, uint32_t expected,
                 std::source_location where = std::source_location::current());

// Every pixel of row y in [x0, x1) is `expected`; reports the first that is not.
void expectRowSpan(const Surface& surface, int y, int x0, int x1, uint32_t expected,
                   std::source_location where = std::source_location::current());
void expectRowSpan(HDC dc, int y, int x0, int x1, uint32_t expected,
                   std::source_location where = std::source_location::current());
// Every pixel of column x in [y0, y1) is `expected`.
void expectColumnSpan(const Surface& surface, int x, int y0, int y1, uint32_t expected,
                      std::source_location where = std::source_location::current());
// Runs of one colour down a column, rows first to last (both included).
struct ColumnRun {
    int first;
    int last;
    uint32_t colour;
};
// Each run of column x is its colour; reports the first pixel of a run that is not.
void expectColumnRuns(const Surface& surface, int x, const std::vector<ColumnRun>& runs,
                      std::source_location where = std::source_location::current());
// Every pixel of the half-open rectangle is `expected`.
void expectFilled(const Surface& surface, RECT area, uint32_t expected,
                  std::source_location where = std::source_location::current());

// The smallest rectangle (right and bottom exclusive) holding every pixel that differs
// from `background`, searched within `area` (the whole surface by default); all zero
// when there is none.
// Pixels in a rectangle that differ from its first (top-left) pixel.
int InkCount(const Surface& surface, RECT area);
RECT inkBounds(const Surface& surface, uint32_t background);
RECT inkBounds(const Surface& surface, uint32_t background, RECT area);
RECT inkBounds(HDC dc, uint32_t background);
// The same for the pixels that satisfy `isInk`.
using InkTest = std::function<bool(uint32_t)>;
RECT inkBounds(const Surface& surface, RECT area, const InkTest& isInk);
// Rows of `area` holding at least one pixel that satisfies `isInk`.
std::set<int> InkRows(const Surface& surface, RECT area, const InkTest& isInk);
// Rows y in [y0, y1) where pixel (x, y) is exactly `colour`.
std::set<int> RowsOfColour(const Surface& surface, int x, int y0, int y1, uint32_t colour);
// The rows first to last, both included.
std::set<int> Span(int first, int last);
// "(1, 2)-(3, 4)": left, top, right, bottom.
std::string DescribeRect(RECT r);
inline bool Empty(RECT r) { return r.right <= r.left || r.bottom <= r.top; }

// Writes <build>/test-pictures/<suite>.<test>_<name>.png if the running test has failed.
void SavePictureOnFailure(const Surface& surface, const std::string& name);

// Saves the picture when the scope ends, if the test has failed by then.
class PictureOnFailure {
public:
    PictureOnFailure(const Surface& surface, std::string name) : surface_(surface), name_(std::move(name)) {}
    ~PictureOnFailure() { SavePictureOnFailure(surface_, name_); }
    PictureOnFailure(const PictureOnFailure&) = delete;
    PictureOnFailure& operator=(const PictureOnFailure&) = delete;

private:
    const Surface& surface_;
    std::string name_;
};
