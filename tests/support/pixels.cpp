/*
 * Compares surface pixels with expected colours, measures inked areas and saves pictures of failed
 * tests. The expect functions report through Fail at the caller's source location and stop at the
 * first wrong pixel, while the ink functions only return what they find. Overloads that take a
 * device context look up the surface of its selected bitmap and pass it to the surface versions.
 */
#include "pixels.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/gdi/png.h"

namespace {

// Has to hold before a pixel is read through Row(y)[x], which is indexed directly.
bool Inside(const Surface& s, int x, int y) {
    return x >= 0 && y >= 0 && x < s.width && y < s.height;
}

// Adds a non-fatal failure, so the test goes on. It returns void, which lets the checks leave with
// `return Fail(...)`.
void Fail(const std::source_location& where, const std::string& message) {
    ADD_FAILURE_AT(where.file_name(), int(where.line())) << message;
}

std::string At(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Pixels [begin, end) of row `line` (or of column `line`) are `expected`; reports the first that is not.
void ExpectSpan(const Surface& s, bool row, int line, int begin, int end, uint32_t expected,
                const std::source_location& where) {
    const std::string kind = row ? "row" : "column";
    for (int i = begin; i < end; ++i) {
        const int x = row ? i : line, y = row ? line : i;
        if (!Inside(s, x, y)) return Fail(where, kind + " span reaches " + At(x, y) + ", outside the surface");
        // The top byte is dropped from the pixel but not from `expected`, which must therefore
        // have a zero top byte to match. The same holds for expectPixel and expectFilled.
        const uint32_t actual = s.Row(y)[x] & 0x00FFFFFFu;
        if (actual != expected) {
            return Fail(where, kind + " " + std::to_string(line) + " [" + std::to_string(begin) + ", " +
                                   std::to_string(end) + "): pixel " + At(x, y) + " is " + DescribePixel(actual) +
                                   ", expected " + DescribePixel(expected));
        }
    }
}

std::filesystem::path PictureDirectory() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Falls back to the current directory when the link to the executable cannot be read; the
    // error_code overloads report that without throwing.
    std::filesystem::path base = error ? std::filesystem::current_path(error) : exe.parent_path();
    return base / "test-pictures";
}

}  // namespace

const Surface* ContextSurface(HDC dc) {
    return gdi::BitmapSurface(gdi::SelectedBitmap(dc));
}

std::string DescribePixel(uint32_t p) {
    char text[40];
    std::snprintf(text, sizeof text, "R%u G%u B%u", (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    return text;
}

// A COLORREF holds red in its lowest byte, whereas a surface pixel holds blue there, so
// DescribePixel would swap the two.
void PrintTo(COLORREF c, std::ostream* out) {
    *out << "RGB(" << GetRValue(c) << ", " << GetGValue(c) << ", " << GetBValue(c) << ")";
}

void expectPixel(const Surface& s, int x, int y, uint32_t expected, std::source_location where) {
    if (!Inside(s, x, y)) return Fail(where, "pixel " + At(x, y) + " is outside the surface");
    const uint32_t actual = s.Row(y)[x] & 0x00FFFFFFu;
    if (actual != expected) {
        Fail(where, "pixel " + At(x, y) + " is " + DescribePixel(actual) + ", expected " + DescribePixel(expected));
    }
}

void expectPixel(HDC dc, int x, int y, uint32_t expected, std::source_location where) {
    const Surface* s = ContextSurface(dc);
    if (!s) return Fail(where, "the context has no bitmap");
    // `where` is handed on explicitly; its default would make the failure point at this line
    // instead of the test.
    expectPixel(*s, x, y, expected, where);
}

void expectRowSpan(const Surface& s, int y, int x0, int x1, uint32_t expected, std::source_location where) {
    ExpectSpan(s, true, y, x0, x1, expected, where);
}

void expectRowSpan(HDC dc, int y, int x0, int x1, uint32_t expected, std::source_location where) {
    const Surface* s = ContextSurface(dc);
    if (!s) return Fail(where, "the context has no bitmap");
    expectRowSpan(*s, y, x0, x1, expected, where);
}

void expectColumnSpan(const Surface& s, int x, int y0, int y1, uint32_t expected, std::source_location where) {
    ExpectSpan(s, false, x, y0, y1, expected, where);
}

void expectColumnRuns(const Surface& s, int x, const std::vector<ColumnRun>& runs, std::source_location where) {
    // The last row is included in a run but the span's end is not, hence the + 1: rows 5 to 9
    // become [5, 10). Each run is checked separately, so one call can report several failures.
    for (const ColumnRun& run : runs) expectColumnSpan(s, x, run.first, run.last + 1, run.colour, where);
}

void expectFilled(const Surface& s, RECT area, uint32_t expected, std::source_location where) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // Outside the surface the value becomes ~expected, which can never equal `expected`,
            // so the pixel fails without being read.
            const uint32_t actual = Inside(s, x, y) ? s.Row(y)[x] & 0x00FFFFFFu : ~expected;
            if (actual != expected) {
                return Fail(where, "pixel " + At(x, y) + " of the area is " +
                                       (Inside(s, x, y) ? DescribePixel(actual) : std::string("outside")) +
                                       ", expected " + DescribePixel(expected));
            }
        }
    }
}

RECT inkBounds(const Surface& s, uint32_t background) {
    return inkBounds(s, background, RECT{0, 0, s.width, s.height});
}

RECT inkBounds(const Surface& s, uint32_t background, RECT area) {
    const uint32_t ground = background & 0x00FFFFFFu;
    // The top byte is ignored on both sides, so only the colour channels decide what is ink.
    return inkBounds(s, area, [ground](uint32_t p) { return (p & 0x00FFFFFFu) != ground; });
}

std::string DescribeRect(RECT r) {
    return At(r.left, r.top) + "-" + At(r.right, r.bottom);
}

RECT inkBounds(const Surface& s, RECT area, const InkTest& isInk) {
    // The area is clipped to the surface, so callers may pass one that reaches beyond it.
    const int left = std::max<int>(area.left, 0), right = std::min<int>(area.right, s.width);
    const int top = std::max<int>(area.top, 0), bottom = std::min<int>(area.bottom, s.height);
    // Starts inside out, so that the first inked pixel sets all four edges: a single one at (3, 4)
    // gives left 3, top 4, right 4, bottom 5.
    RECT ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = s.Row(y);
        for (int x = left; x < right; ++x) {
            if (!isInk(row[x])) continue;
            ink.left = std::min<LONG>(ink.left, x);
            ink.right = std::max<LONG>(ink.right, x + 1);
            ink.top = std::min<LONG>(ink.top, y);
            ink.bottom = std::max<LONG>(ink.bottom, y + 1);
        }
    }
    // `right` keeps its starting value only when no ink was found.
    return ink.right == INT32_MIN ? RECT{} : ink;
}

std::set<int> InkRows(const Surface& s, RECT area, const InkTest& isInk) {
    std::set<int> rows;
    for (int y = int(area.top); y < int(area.bottom); ++y) {
        // Measures a strip one row high. A row outside the surface clips to nothing and is left
        // out.
        if (!Empty(inkBounds(s, RECT{area.left, y, area.right, y + 1}, isInk))) rows.insert(y);
    }
    return rows;
}

std::set<int> RowsOfColour(const Surface& s, int x, int y0, int y1, uint32_t colour) {
    std::set<int> rows;
    // Rows are clipped to the surface but x is not, so x must lie within its width. The whole
    // pixel is compared, top byte included.
    for (int y = std::max(0, y0); y < std::min(s.height, y1); ++y) {
        if (s.Row(y)[x] == colour) rows.insert(y);
    }
    return rows;
}

std::set<int> Span(int first, int last) {
    std::set<int> rows;
    // Gives an empty set when last is less than first.
    for (int y = first; y <= last; ++y) rows.insert(y);
    return rows;
}

RECT inkBounds(HDC dc, uint32_t background) {
    const Surface* s = ContextSurface(dc);
    // A context without a bitmap gives the same zero rectangle as a picture without ink.
    return s ? inkBounds(*s, background) : RECT{};
}

void SavePictureOnFailure(const Surface& surface, const std::string& name) {
    if (!::testing::Test::HasFailure()) return;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // There is no current test outside a running one, and the file name then starts with
    // "picture".
    std::string file = info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("picture");
    file += "_" + name + ".png";
    // Names of parameterized tests contain slashes, which would otherwise be taken as directories:
    // "Sizes/Panel.Draws/0" becomes "Sizes_Panel.Draws_0".
    std::replace(file.begin(), file.end(), '/', '_');
    std::error_code error;
    const std::filesystem::path dir = PictureDirectory();
    std::filesystem::create_directories(dir, error);
    const std::filesystem::path path = dir / file;
    if (WritePng(surface, path.c_str())) std::printf("picture written to %s\n", path.c_str());
}

int InkCount(const Surface& surface, RECT area) {
    // Read before the loops and without clipping, so the area must hold at least one pixel and lie
    // wholly within the surface.
    const uint32_t ground = surface.Row(area.top)[area.left];
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) n += surface.Row(y)[x] != ground;
    }
    return n;
}
