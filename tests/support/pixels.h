#pragma once
// Pixel checks for picture tests: exact colours at points and spans, the box of inked
// pixels, and a PNG of the picture beside the build when a test has failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <string>

#include "platform/gdi.h"

// The surface of the bitmap selected into a memory context (null for other contexts).
const Surface* ContextSurface(HDC dc);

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
// Every pixel of the half-open rectangle is `expected`.
void expectFilled(const Surface& surface, RECT area, uint32_t expected,
                  std::source_location where = std::source_location::current());

// The smallest rectangle (right and bottom exclusive) holding every pixel that differs
// from `background`, searched within `area` (the whole surface by default); all zero
// when there is none.
RECT inkBounds(const Surface& surface, uint32_t background);
RECT inkBounds(const Surface& surface, uint32_t background, RECT area);
RECT inkBounds(HDC dc, uint32_t background);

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
