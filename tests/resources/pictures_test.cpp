// Pixel rules of the generated pictures.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "resources/Pictures.h"

namespace {

using namespace pictures;

// Compares generated pictures with fixed coordinates and colours, so a shifted edge or a changed
// shade fails with the pixel's position. The tests build a picture, assert its width and height,
// and only then read pixels, because Pixel does no bounds check of its own. Spans carry the areas
// to the Expect helpers, which cover flat boxes, hatching, frames, corners and bevels; the two
// altitude tests share a further helper for their common readout. Rows count downwards from the
// top, so "above" means a smaller y. No state is shared between tests.
struct Span {
    int x0, y0, x1, y1;  // inclusive
};

std::string Where(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Pixels lie row after row: in a picture 59 wide, (3, 2) is index 2 * 59 + 3 = 121. The caller
// must keep x and y inside the picture.
uint32_t Pixel(const ResourceImage& image, int x, int y) {
    return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

// Every pixel of the span has the colour; reports the first that does not.
void ExpectBox(const ResourceImage& image, Span s, uint32_t colour, const char* what) {
    // Both ends are included, so a span with x0 equal to x1 checks a single column. A span whose
    // end lies before its start checks nothing and passes.
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x) {
            if (Pixel(image, x, y) != colour) {
                // std::hex stays in force on the stream, so the expected colour is printed in
                // hexadecimal too. The failure is not fatal: the return ends this box after one
                // report, and the calling test goes on with its next check.
                ADD_FAILURE() << what << ": pixel " << Where(x, y) << " is " << std::hex << Pixel(image, x, y)
                              << ", expected " << colour;
                return;
            }
        }
    }
}

// Green strokes three pixels wide, six columns apart, rising to the right; black between.
void ExpectHatch(const ResourceImage& image, Span s) {
    for (int y = s.y0; y <= s.y1; ++y) {
        int green = 0;
        for (int x = s.x0; x <= s.x1; ++x) {
            const uint32_t p = Pixel(image, x, y);
            // ASSERT leaves only this helper, not the test that called it. A foreign colour would
            // make the stroke comparisons below meaningless.
            ASSERT_TRUE(p == kHatchGreen || p == kWindowBlack) << "hatch pixel " << Where(x, y);
            if (p == kHatchGreen) ++green;
            // Keeps the partner pixel inside the span: with columns 17 to 51, x = 45 is the last
            // one compared, against column 51.
            if (x + 6 <= s.x1) {
                EXPECT_EQ(p, Pixel(image, x + 6, y)) << "strokes six apart at " << Where(x, y);
            }
            // One column right and one row up must match, which makes the strokes climb at 45
            // degrees. The span's first row has no row above it to compare with.
            if (x + 1 <= s.x1 && y - 1 >= s.y0) {
                EXPECT_EQ(p, Pixel(image, x + 1, y - 1)) << "rising to the right at " << Where(x, y);
            }
        }
        const int width = s.x1 - s.x0 + 1;
        // Three green columns in every six give about half the width. For 35 columns, five full
        // periods hold 15 green and the remaining five columns add 2 or 3, so 17 or 18 against an
        // expected 17. This also rejects a row all green or all black, which would pass the
        // comparisons above.
        EXPECT_NEAR(green, width / 2, 3) << "row " << y;
    }
    // A run of green in one row is three pixels long (checked where a whole run fits).
    const int y = s.y0;
    // Only the first row is measured, since the diagonal and six-apart checks carry its pattern to
    // the rows below. Skipping a leading green run and then the black gap puts x at the start of a
    // whole run.
    int x = s.x0;
    while (x <= s.x1 && Pixel(image, x, y) == kHatchGreen) ++x;  // skip a run cut by the edge
    while (x <= s.x1 && Pixel(image, x, y) != kHatchGreen) ++x;
    int run = 0;
    while (x + run <= s.x1 && Pixel(image, x + run, y) == kHatchGreen) ++run;
    EXPECT_EQ(run, 3);
}

// The three-line frame: outer and inner line, a darker middle line.
void ExpectFrame(const ResourceImage& image, int firstRow, int lastRow) {
    const int w = image.width;
    const int h = image.height;
    // The eight columns at either end are left out because the rounded corners bend the lines
    // there. For a width of 59 this checks columns 8 to 50.
    for (int x = 8; x < w - 8; ++x) {
        EXPECT_EQ(Pixel(image, x, 0), kFrameLine) << Where(x, 0);
        EXPECT_EQ(Pixel(image, x, 1), kFrameMiddle) << Where(x, 1);
        EXPECT_EQ(Pixel(image, x, 2), kFrameLine) << Where(x, 2);
        EXPECT_EQ(Pixel(image, x, h - 1), kFrameLine) << Where(x, h - 1);
        EXPECT_EQ(Pixel(image, x, h - 2), kFrameMiddle) << Where(x, h - 2);
        EXPECT_EQ(Pixel(image, x, h - 3), kFrameLine) << Where(x, h - 3);
    }
    for (int y = firstRow; y <= lastRow; ++y) {
        const uint32_t line[3] = {kFrameLine, kFrameMiddle, kFrameLine};
        // Here i counts inwards from both sides at once: with a width of 59, i = 0 reads columns 0
        // and 58, and i = 2 reads columns 2 and 56.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Pixel(image, i, y), line[i]) << Where(i, y);
            EXPECT_EQ(Pixel(image, w - 1 - i, y), line[i]) << Where(w - 1 - i, y);
        }
    }
}

void ExpectRoundedCorners(const ResourceImage& image) {
    const int w = image.width;
    const int h = image.height;
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        EXPECT_EQ(Pixel(image, x, y), kPanelGrey) << "corner " << Where(x, y) << " is cut off";
    }
    // The curve closes the frame: one pixel in from each corner lies on the outer line.
    for (auto [x, y] : {std::pair{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}}) {
        EXPECT_EQ(Pixel(image, x, y), kFrameLine) << "curve at " << Where(x, y);
    }
}

// One-pixel bevel around a black window: light on the row above and the column left of
// each part, dark on the row below and the column right.
void ExpectBevel(const ResourceImage& image, Span window) {
    // The span is the black window itself and the bevel lies one pixel outside it, so the window
    // must not touch the picture's edge. The ring's four corner pixels are not compared.
    for (int x = window.x0; x <= window.x1; ++x) {
        EXPECT_EQ(Pixel(image, x, window.y0 - 1), kBevelLight) << "above " << Where(x, window.y0 - 1);
        EXPECT_EQ(Pixel(image, x, window.y1 + 1), kBevelDark) << "below " << Where(x, window.y1 + 1);
    }
    for (int y = window.y0; y <= window.y1; ++y) {
        EXPECT_EQ(Pixel(image, window.x0 - 1, y), kBevelLight) << "left " << Where(window.x0 - 1, y);
        EXPECT_EQ(Pixel(image, window.x1 + 1, y), kBevelDark) << "right " << Where(window.x1 + 1, y);
    }
}

TEST(AirspeedTapePicture, SizeFrameBodyAndReadoutWindow) {
    const ResourceImage image = AirspeedTape();
    ASSERT_EQ(image.width, 59);
    ASSERT_EQ(image.height, 362);
    // The sides are checked in two parts because the readout box covers the frame on rows 170 to
    // 192. Row 353 leaves the last eight rows to the corners, as row 8 does at the top.
    ExpectFrame(image, 8, 169);
    ExpectFrame(image, 193, 353);
    ExpectRoundedCorners(image);
    ExpectBox(image, {3, 3, 55, 169}, kTapeBody, "body above the readout box");
    ExpectBox(image, {3, 193, 55, 358}, kTapeBody, "body below the readout box");

    // These four strips enclose the hatching at columns 17 to 51, rows 175 to 186; they overlap at
    // the window's corners.
    ExpectBox(image, {4, 174, 16, 187}, kWindowBlack, "window left of the hatching");
    ExpectBox(image, {52, 174, 54, 187}, kWindowBlack, "window right of the hatching");
    ExpectBox(image, {4, 174, 54, 174}, kWindowBlack, "window row above the hatching");
    ExpectBox(image, {4, 187, 54, 187}, kWindowBlack, "window row below the hatching");
    ExpectHatch(image, {17, 175, 51, 186});
    ExpectBevel(image, {4, 174, 54, 187});
}

TEST(AirspeedTapePicture, ReadoutBoxIsRaisedAcrossTheFullWidth) {
    const ResourceImage image = AirspeedTape();
    ExpectBox(image, {0, 170, 58, 170}, kBevelLight, "top edge of the box");
    ExpectBox(image, {0, 170, 0, 191}, kBevelLight, "left edge of the box");
    ExpectBox(image, {1, 192, 58, 192}, kBevelDark, "bottom edge of the box");
    ExpectBox(image, {58, 171, 58, 192}, kBevelDark, "right edge of the box");
    // The face stops at row 172 and resumes at 189, because rows 173 and 188 hold the bevel of the
    // window inside the box.
    ExpectBox(image, {1, 171, 57, 172}, kTapeBody, "box face above the window");
    ExpectBox(image, {1, 189, 57, 191}, kTapeBody, "box face below the window");
}

// The two altitude pictures share the frame and the stepped readout.
void ExpectAltitudeReadout(const ResourceImage& image) {
    const Span drum = {21, 164, 54, 197};
    const Span hundreds = {4, 173, 20, 188};
    ExpectBox(image, {3, 159, 55, 159}, kFrameMiddle, "line above the readout");
    ExpectBox(image, {3, 203, 55, 203}, kFrameMiddle, "line below the readout");
    ExpectBox(image, {21, 164, 54, 174}, kWindowBlack, "drum window above the hatching");
    ExpectBox(image, {21, 187, 54, 197}, kWindowBlack, "drum window below the hatching");
    ExpectBox(image, {34, 175, 54, 186}, kWindowBlack, "drum window right of the hatching");
    ExpectBox(image, {4, 173, 7, 188}, kWindowBlack, "hundreds window left of the hatching");
    ExpectBox(image, {4, 173, 20, 174}, kWindowBlack, "hundreds window above the hatching");
    ExpectBox(image, {4, 187, 20, 188}, kWindowBlack, "hundreds window below the hatching");
    // The hatching runs across the join of the two windows, columns 8 to 20 in the hundreds part
    // and 21 to 33 in the drum, and must continue without a break.
    ExpectHatch(image, {8, 175, 33, 186});

    // Bevel around the stepped outline.
    ExpectBox(image, {21, 163, 54, 163}, kBevelLight, "above the drum");
    ExpectBox(image, {21, 198, 54, 198}, kBevelDark, "below the drum");
    ExpectBox(image, {55, 164, 55, 197}, kBevelDark, "right of the drum");
    // ExpectBevel only fits a rectangle, so the stepped outline is listed edge by edge. Column 20
    // is open on rows 173 to 188, where the windows meet, and its row 189 belongs to the dark edge
    // below the hundreds window.
    ExpectBox(image, {20, 164, 20, 172}, kBevelLight, "left of the drum above the step");
    ExpectBox(image, {20, 190, 20, 197}, kBevelLight, "left of the drum below the step");
    ExpectBox(image, {4, 172, 19, 172}, kBevelLight, "above the hundreds window");
    ExpectBox(image, {4, 189, 20, 189}, kBevelDark, "below the hundreds window");
    ExpectBox(image, {3, 173, 3, 188}, kBevelLight, "left of the hundreds window");
    (void)drum;
    (void)hundreds;

    // The readout stands out over the left frame on rows 169 to 193.
    for (int y = 169; y <= 193; ++y) {
        EXPECT_NE(Pixel(image, 1, y), kFrameMiddle) << "left frame covered at " << Where(1, y);
    }
    ExpectFrame(image, 8, 168);
    ExpectFrame(image, 194, 353);
    ExpectRoundedCorners(image);
}

TEST(AltitudeTapePictures, NonLinearTapeRows) {
    const ResourceImage image = NonLinearAltitudeTape();
    ASSERT_EQ(image.width, 59);
    ASSERT_EQ(image.height, 362);
    ExpectAltitudeReadout(image);
    ExpectBox(image, {3, 3, 55, 98}, kTapeBody, "upper compressed zone");
    ExpectBox(image, {3, 99, 55, 99}, kFrameMiddle, "line above the upper band");
    ExpectBox(image, {4, 100, 54, 158}, kBlueBand, "upper linear zone");
    ExpectBox(image, {4, 204, 54, 261}, kBlueBand, "lower linear zone");
    ExpectBox(image, {3, 262, 55, 262}, kFrameMiddle, "line below the lower band");
    ExpectBox(image, {3, 263, 55, 358}, kTapeBody, "lower compressed zone");
    ExpectBox(image, {3, 160, 19, 162}, kTapeBody, "readout surround");
}

TEST(AltitudeTapePictures, ConventionalTapeHasNoBlueBands) {
    const ResourceImage image = AltitudeTape();
    ASSERT_EQ(image.width, 59);
    ASSERT_EQ(image.height, 362);
    ExpectAltitudeReadout(image);
    // These spans also take in rows 99 and 262, so the separator lines of the non-linear tape must
    // be absent here as well as its blue.
    ExpectBox(image, {3, 3, 55, 158}, kTapeBody, "upper half");
    ExpectBox(image, {3, 204, 55, 358}, kTapeBody, "lower half");
}

TEST(ReadoutBoxPicture, EveryPixel) {
    const ResourceImage image = ReadoutBox();
    ASSERT_EQ(image.width, 87);
    ASSERT_EQ(image.height, 18);
    // Later entries win where they overlap.
    struct Rule {
        Span span;
        uint32_t colour;
    };
    // The grey entries draw a one-pixel ring inside the black area. The arrow rows end at columns
    // 83, 84, 85, 84 and 83, which puts the tip at (85, 9).
    const Rule rules[] = {
        {{2, 1, 74, 16}, kWindowBlack},  // frame and interior
        {{3, 2, 72, 2}, kBoxGrey},       {{3, 15, 72, 15}, kBoxGrey},
        {{3, 2, 3, 15}, kBoxGrey},       {{72, 2, 72, 15}, kBoxGrey},
        {{79, 7, 83, 7}, kArrowGrey},    {{79, 11, 83, 11}, kArrowGrey},
        {{79, 8, 84, 8}, kArrowGrey},    {{79, 10, 84, 10}, kArrowGrey},
        {{79, 9, 85, 9}, kArrowGrey},
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            uint32_t expected = kBoxWhite;
            // The loop has no break, so the last matching rule decides: (3, 2) turns black by the
            // first rule, then grey by the second. A pixel no rule covers, such as (76, 5), must
            // stay white.
            for (const Rule& r : rules) {
                if (x >= r.span.x0 && x <= r.span.x1 && y >= r.span.y0 && y <= r.span.y1) expected = r.colour;
            }
            EXPECT_EQ(Pixel(image, x, y), expected) << Where(x, y);
        }
    }
}

TEST(LogoPicture, IsAFullPictureOnTheCentreColumnGrey) {
    const ResourceImage image = Logo();
    ASSERT_EQ(image.width, 199);
    ASSERT_EQ(image.height, 157);
    // Must hold before the corner reads below: (198, 156) is index 31242, the last of 31243
    // pixels.
    ASSERT_EQ(image.pixels.size(), size_t(199 * 157));
    // The corners blend into the centre column around it.
    EXPECT_EQ(Pixel(image, 0, 0), SurfaceRgb(190, 190, 190));
    EXPECT_EQ(Pixel(image, 198, 156), SurfaceRgb(190, 190, 190));
    std::set<uint32_t> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GT(colours.size(), 50u) << "a drawn, shaded picture rather than a flat placeholder";
}

TEST(ProgramIconPicture, SixteenColourImagesOfBothSizes) {
    const std::set<uint32_t> palette = {
        SurfaceRgb(0, 0, 0),       SurfaceRgb(128, 0, 0),     SurfaceRgb(0, 128, 0),   SurfaceRgb(128, 128, 0),
        SurfaceRgb(0, 0, 128),     SurfaceRgb(128, 0, 128),   SurfaceRgb(0, 128, 128), SurfaceRgb(192, 192, 192),
        SurfaceRgb(128, 128, 128), SurfaceRgb(255, 0, 0),     SurfaceRgb(0, 255, 0),   SurfaceRgb(255, 255, 0),
        SurfaceRgb(0, 0, 255),     SurfaceRgb(255, 0, 255),   SurfaceRgb(0, 255, 255), SurfaceRgb(255, 255, 255)};
    for (int size : {32, 16}) {
        const ResourceImage icon = ProgramIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        std::set<uint32_t> used;
        // A stray colour is reported without stopping, so one run lists each offending pixel. The
        // set of used colours then guards against an icon that keeps to the palette but is nearly
        // blank.
        for (uint32_t p : icon.pixels) {
            EXPECT_TRUE(palette.count(p)) << "size " << size << " colour " << std::hex << p;
            used.insert(p);
        }
        EXPECT_GE(used.size(), 5u) << "size " << size;
    }
}

}  // namespace
