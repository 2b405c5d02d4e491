// Text: cell metrics, advances, placement by alignment, rotation, blending and clipping.
// Glyph shapes are not pinned; where the ink lands is.
#include <cstring>
#include <string>

#include "gdi_fixture.h"
#include "platform/gdi/glyph_blend.h"

namespace {

// White as stored in a surface, where red sits in bits 16 to 23. RGB() builds a GDI colour with
// red in the low byte, so the two forms must not be mixed when comparing pixels.
constexpr uint32_t kWhite = SurfaceRgb(255, 255, 255);

// A negative height asks for an em size, a positive one for a cell height. Each call creates a new
// font that the caller must delete, which tests do by passing it to Use.
HFONT MakeFont(int height, int weight = FW_BOLD, int escapement = 0, const char* face = "Arial") {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfEscapement = escapement;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

RECT Shifted(RECT r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Gives each test a white 320 x 240 canvas with transparent background mode, and keeps the fonts
// it uses until the test ends. Alignment, colour and clip set by a test stay on the context
// between helper calls.
class GdiText : public MemoryCanvas {
protected:
    void SetUp() override {
        Open(320, 240);
        Clear(RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
    }
    void TearDown() override {
        // A stock font replaces the test's font first, so no font is deleted while selected. The
        // base class is torn down last because the context is still needed here.
        SelectObject(dc, HFONT(GetStockObject(DEFAULT_GUI_FONT)));
        for (HFONT f : fonts) DeleteObject(f);
        MemoryCanvas::TearDown();
    }
    // Takes over the font: it is deleted in TearDown, not when the next one is selected.
    HFONT Use(HFONT font) {
        fonts.push_back(font);
        SelectObject(dc, font);
        return font;
    }
    // Draws on a white canvas and returns the box of the ink.
    RECT Ink(int x, int y, const char* text, UINT align) {
        // Wipes the previous picture, so a test that compares two drawings keeps their boxes, not
        // their pixels. The clip is left as it was.
        Clear(RGB(255, 255, 255));
        SetTextAlign(dc, align);
        TextOutA(dc, x, y, text, int(std::strlen(text)));
        return inkBounds(S(), kWhite);
    }
    // The length along the writing direction, also used that way for rotated fonts.
    int Extent(const char* text) {
        SIZE size;
        GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
        return size.cx;
    }
    std::vector<HFONT> fonts;
};

struct MetricsCase {
    int em, ascent, descent, digitAdvance;
};

TEST_F(GdiText, BoldCellMetricsAndDigitAdvancesFollowTheEmHeight) {
    const MetricsCase cases[] = {{12, 11, 3, 7}, {14, 13, 3, 8}, {16, 15, 4, 9}, {18, 17, 4, 10}};
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(c.em);
        Use(MakeFont(-c.em));
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.descent);
        EXPECT_EQ(tm.tmHeight, c.ascent + c.descent);
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32A(dc, "0123456789", 10, &size));
        // Ten digits at one shared advance: an em of 12 gives 10 * 7 = 70.
        EXPECT_EQ(size.cx, 10 * c.digitAdvance);
        EXPECT_EQ(size.cy, c.ascent + c.descent);
    }
}

TEST_F(GdiText, WeightChoosesTheFaceAndEveryFaceNameMapsToTheSans) {
    Use(MakeFont(-16, FW_NORMAL));
    const int regular = Extent("Quorlan Display");
    // 599 and 600 pin the threshold: weights up to 599 measure like the regular face, and 600 is
    // already bold.
    Use(MakeFont(-16, 599));
    EXPECT_EQ(Extent("Quorlan Display"), regular);
    Use(MakeFont(-16, 600));
    const int bold = Extent("Quorlan Display");
    EXPECT_GT(bold, regular);
    Use(MakeFont(-16, FW_BOLD, 0, "Some Other Face"));
    EXPECT_EQ(Extent("Quorlan Display"), bold);
    // A positive height asks for the cell height instead of the em.
    Use(MakeFont(16));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // The same number with a minus sign gives a cell of 15 + 4 = 19 in the metrics table above, so
    // the sign matters.
    EXPECT_EQ(tm.tmHeight, 16);
}

TEST_F(GdiText, BaselineLeftPutsTheInkOnTheBaselineRightOfThePoint) {
    Use(MakeFont(-16));
    const RECT ink = Ink(40, 60, "HEL", TA_LEFT | TA_BASELINE);
    // A rectangle's bottom is exclusive, so 60 means the last inked row is 59, just above the
    // baseline.
    EXPECT_EQ(ink.bottom, 60) << DescribeRect(ink);  // flat-bottomed capitals stop on the row above
    EXPECT_GE(ink.left, 40);
    EXPECT_LE(ink.left, 42);
    EXPECT_LE(ink.right, 40 + Extent("HEL"));
    EXPECT_GE(ink.top, 60 - 15);
}

// Every alignment moves the same ink by the extent along the text and the ascent or
// descent across it.
TEST_F(GdiText, AlignmentsShiftTheInkByExtentAscentAndDescent) {
    // Escapement, writing direction, and the direction from the ascent to the descent.
    const struct {
        int escapement, dx, dy, nx, ny;
    } turns[] = {{0, 1, 0, 0, 1}, {900, 0, -1, 1, 0}, {1800, -1, 0, 0, -1}, {2700, 0, 1, -1, 0}};
    for (const auto& [escapement, dx, dy, nx, ny] : turns) {
        Use(MakeFont(-14, FW_BOLD, escapement));
        const char* text = "Vertical 30000";
        // The ascent and descent are those of the 14 em row in the metrics test; changing the font
        // height here means changing them too.
        const int extent = Extent(text), ascent = 13, descent = 3;
        const RECT reference = Ink(160, 120, text, TA_LEFT | TA_BASELINE);
        // The text runs away from the point along its direction, above its baseline.
        const int cx = (reference.left + reference.right) / 2 - 160, cy = (reference.top + reference.bottom) / 2 - 120;
        // The ink's centre should lie about half the extent along the text, so a third leaves room
        // for side bearings. The next check projects the centre onto the ascent-to-descent
        // direction, where negative means above the baseline.
        EXPECT_GT(cx * dx + cy * dy, extent / 3) << "escapement " << escapement;
        EXPECT_LT(cx * nx + cy * ny, 0) << "escapement " << escapement;
        const struct {
            UINT align;
            // The anchor's offset from the baseline start: along the text, and down across it with
            // the ascent positive and the descent negative.
            int along, down;
        } cases[] = {
            {TA_LEFT | TA_TOP, 0, ascent},         {TA_CENTER | TA_TOP, extent / 2, ascent},
            {TA_RIGHT | TA_TOP, extent, ascent},   {TA_CENTER | TA_BASELINE, extent / 2, 0},
            {TA_RIGHT | TA_BASELINE, extent, 0},   {TA_LEFT | TA_BOTTOM, 0, -descent},
            {TA_RIGHT | TA_BOTTOM, extent, -descent}, {TA_CENTER | TA_BOTTOM, extent / 2, -descent},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE("escapement " + std::to_string(escapement) + " align " + std::to_string(c.align));
            // The ink moves back by `along` and across by `down`. For right and top alignment,
            // escapement 0 shifts it by (-extent, 13) and escapement 900 by (13, extent).
            const RECT want = Shifted(reference, -c.along * dx + c.down * nx, -c.along * dy + c.down * ny);
            const RECT got = Ink(160, 120, text, c.align);
            // The match is exact, so centring must round as extent / 2 does. Comparing
            // descriptions prints both boxes on failure.
            EXPECT_EQ(DescribeRect(got), DescribeRect(want));
        }
    }
}

TEST_F(GdiText, TopAlignedCellStartsAtThePoint) {
    Use(MakeFont(-12));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // "|" and "g" reach close to the cell's top and bottom.
    const RECT ink = Ink(20, 30, "|g", TA_LEFT | TA_TOP);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.top, 30 + 2);
    EXPECT_LE(ink.bottom, 30 + tm.tmHeight);
    // Together with the top check this allows at most two empty rows at either end of the cell.
    EXPECT_GE(ink.bottom, 30 + tm.tmHeight - 2);
}

TEST_F(GdiText, EscapementNineHundredRunsBottomToTopLeftOfTheBaseline) {
    Use(MakeFont(-12, FW_BOLD, 900));
    const char* label = "Altitude";  // no descenders
    const int extent = Extent(label);
    const RECT centred = Ink(60, 80, label, TA_CENTER | TA_BASELINE);
    EXPECT_GT(centred.bottom - centred.top, 3 * (centred.right - centred.left)) << DescribeRect(centred);
    // The right side is exclusive too: the last inked column is 59.
    EXPECT_EQ(centred.right, 60);  // the glyphs stand on the vertical baseline, to its left
    // 11 is the ascent of the 12 em bold font.
    EXPECT_GE(centred.left, 60 - 11);
    // Centred text running upwards starts half an extent below the point, at 80 + extent / 2, and
    // ends one full extent above that.
    EXPECT_LE(centred.bottom, 80 + extent / 2);
    EXPECT_GE(centred.top, 80 + extent / 2 - extent);
    // Left alignment starts at the point and runs upwards.
    const RECT first = Ink(60, 80, "A", TA_LEFT | TA_BASELINE);
    const RECT whole = Ink(60, 80, label, TA_LEFT | TA_BASELINE);
    // Both strings begin with "A", so their lowest ink must match; the longer one then reaches
    // further up.
    EXPECT_EQ(first.bottom, whole.bottom);
    EXPECT_LE(whole.bottom, 80);
    EXPECT_GE(whole.bottom, 80 - 2);
    EXPECT_LT(whole.top, first.top - 20);

    // The rotated ink is the upright ink turned: width and height swap.
    Use(MakeFont(-12, FW_BOLD, 0));
    // `whole` was measured with the rotated font still selected, so it has to be taken before this
    // font change.
    const RECT upright = Ink(60, 80, label, TA_LEFT | TA_BASELINE);
    EXPECT_EQ(whole.bottom - whole.top, upright.right - upright.left);
    EXPECT_EQ(whole.right - whole.left, upright.bottom - upright.top);
}

TEST_F(GdiText, GlyphsBlendTheTextColourIntoTheBackground) {
    Use(MakeFont(-18));
    Clear(RGB(190, 190, 190));
    SetTextColor(dc, RGB(33, 21, 100));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, 10, 10, "Quorlan", 7);
    int solid = 0, mixed = 0;
    for (uint32_t p : S().pixels) {
        const int r = int(p >> 16) & 0xFF, g = int(p >> 8) & 0xFF, b = int(p) & 0xFF;
        if (p == SurfaceRgb(190, 190, 190)) continue;
        // The text colour is darker than the background in all three channels, so any mix must lie
        // between the two, channel by channel.
        ASSERT_TRUE(r >= 33 && r <= 190 && g >= 21 && g <= 190 && b >= 100 && b <= 190) << DescribePixel(p);
        solid += p == SurfaceRgb(33, 21, 100);
        mixed += p != SurfaceRgb(33, 21, 100);
    }
    EXPECT_GT(solid, 50);  // bold strokes have fully covered pixels
    EXPECT_GT(mixed, 20);  // and anti-aliased edges
}

TEST_F(GdiText, TextIsClippedToTheRegionAndTheBitmap) {
    Use(MakeFont(-18));
    const RECT whole = Ink(20, 10, "MMMMMMMM", TA_LEFT | TA_TOP);
    // These two checks make sure the unclipped ink crosses the region's left and bottom edges;
    // otherwise the clipping below would have nothing to cut.
    ASSERT_LT(whole.left, 30);
    ASSERT_GT(whole.bottom, 25);
    Clear(RGB(255, 255, 255));
    HRGN region = CreateRectRgn(30, 0, 60, 25);
    SelectClipRgn(dc, region);
    DeleteObject(region);
    TextOutA(dc, 20, 10, "MMMMMMMM", 8);
    // This text starts outside the region and must add no ink.
    TextOutA(dc, 300, 230, "MMMMMMMM", 8);
    // Coordinates this close to the smallest int would overflow if an offset of more than 5 were
    // subtracted from them. The call must leave the picture unchanged.
    TextOutA(dc, -1000000, INT32_MIN + 5, "MMMM", 4);
    // The top comes from the text itself, the other three sides from the region.
    EXPECT_EQ(DescribeRect(inkBounds(S(), kWhite)), DescribeRect(RECT{30, whole.top, 60, 25}));
    // Past the bitmap's edges only the part inside is drawn.
    SelectClipRgn(dc, HRGN());
    const RECT corner = Ink(300, 230, "MMMMMMMM", TA_LEFT | TA_TOP);
    EXPECT_EQ(corner.right, 320);
    EXPECT_EQ(corner.bottom, 240);
}

TEST_F(GdiText, StateSettersReturnThePreviousValue) {
    // The fixture sets the background mode but not the alignment or colour, so the first results
    // here are the context's defaults.
    EXPECT_EQ(SetTextAlign(dc, TA_RIGHT | TA_BASELINE), TA_LEFT | TA_TOP);
    EXPECT_EQ(GetTextAlign(dc), TA_RIGHT | TA_BASELINE);
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(GetTextColor(dc), RGB(4, 5, 6));
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    // Zero is also the value of TA_LEFT | TA_TOP, so the result alone does not tell a null context
    // from the default alignment.
    EXPECT_EQ(SetTextAlign(HDC(), TA_CENTER), 0u);
    EXPECT_EQ(SetTextColor(HDC(), RGB(0, 0, 0)), CLR_INVALID);
    EXPECT_EQ(SetBkMode(HDC(), TRANSPARENT), 0);
}

TEST_F(GdiText, OpaqueModeDrawsOnlyTheGlyphsToo) {
    Use(MakeFont(-12));
    SetBkMode(dc, TRANSPARENT);
    const RECT transparent = Ink(10, 10, "Reset", TA_LEFT | TA_TOP);
    SetBkMode(dc, OPAQUE);
    EXPECT_EQ(DescribeRect(Ink(10, 10, "Reset", TA_LEFT | TA_TOP)), DescribeRect(transparent));
}

TEST_F(GdiText, BadArgumentsDrawNothing) {
    Use(MakeFont(-12));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    EXPECT_FALSE(TextOutA(dc, 10, 10, "abc", -1));
    EXPECT_FALSE(TextOutA(dc, 10, 10, nullptr, 3));
    // A null string is accepted when the count is zero, but not with a positive count.
    EXPECT_TRUE(TextOutA(dc, 10, 10, nullptr, 0));
    EXPECT_FALSE(TextOutA(HDC(), 10, 10, "abc", 3));
    // A right side of 0 is what inkBounds gives for a blank canvas.
    EXPECT_EQ(inkBounds(S(), kWhite).right, 0);
    // Starting from -1 shows that the call really writes a zero width for an empty string.
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "abc", 3, nullptr));
    EXPECT_FALSE(GetTextMetricsA(HDC(), nullptr));
    EXPECT_FALSE(CreateFontIndirectA(nullptr));
    // Characters beyond ASCII are Latin-1 and have glyphs.
    EXPECT_TRUE(TextOutA(dc, 10, 10, "\xB0\xE9", 2));
    EXPECT_GT(inkBounds(S(), kWhite).right, 10);
}

TEST_F(GdiText, ExtremeFontHeightsStayUsable) {
    // INT32_MIN has no positive counterpart in an int, so it cannot simply be negated to get the
    // em size. Heights this large must still give a usable font.
    for (int height : {INT32_MIN, -100000, INT32_MAX}) {
        SCOPED_TRACE(height);
        Use(MakeFont(height));
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetricsA(dc, &tm));
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_TRUE(TextOutA(dc, 0, 0, "W", 1));
    }
}

TEST(GdiFormat, WsprintfFormatsLikePrintfWithinItsLimit) {
    char buffer[2048];
    EXPECT_EQ(wsprintfA(buffer, "%d", -30000), 6);
    EXPECT_STREQ(buffer, "-30000");
    EXPECT_EQ(wsprintfA(buffer, "%02d", 7), 2);
    EXPECT_STREQ(buffer, "07");
    EXPECT_EQ(wsprintfA(buffer, "+%s", "20."), 4);
    EXPECT_STREQ(buffer, "+20.");
    const std::string longText(1500, 'x');
    // The output stops at 1023 characters plus the terminator. The buffer is larger than that, so
    // the cut comes from the function's own limit.
    EXPECT_EQ(wsprintfA(buffer, "%s", longText.c_str()), 1023);
    EXPECT_EQ(std::strlen(buffer), 1023u);
}

}  // namespace

// Every coverage against every background level for every row width a glyph can end on:
// each channel must be (colour * a + background * (255 - a)) / 255 rounded to nearest.
TEST(GdiGlyphBlend, EveryCoverageMixesEachChannelRoundedToNearest) {
    constexpr uint32_t kColour = 0x00FD00D7;  // channels 253, 0, 215 as red, green, blue
    auto expected = [](unsigned colour, unsigned background, unsigned a) {
        // Adding half the divisor rounds to nearest; doubling both sides keeps this in integers.
        // For colour 253 on 0 at coverage 128, 253 * 128 = 32384 and (64768 + 255) / 510 = 127.
        return (2 * (colour * a + background * (255 - a)) + 255) / 510;
    };
    std::vector<uint8_t> coverage(256);
    // Widths 1, 4 and 256 divide 256 evenly and so cover all coverages. Rows of 3 and 7 end at
    // coverage 254 and 251, as a partial row is not run.
    for (int width : {1, 3, 4, 7, 256}) {
        for (unsigned level = 0; level < 256; ++level) {
            // Each entry equals its index, so the coverage of pixel i in a row is start + i.
            for (unsigned a = 0; a < 256; ++a) coverage[a] = uint8_t(a);
            for (int start = 0; start + width <= 256; start += width) {
                // Background channels differ so a swapped or leaked channel shows.
                std::vector<uint32_t> row(size_t(width), (level << 16) | ((255 - level) << 8) | (level ^ 0x5A));
                // The row is blended in place, which is why a fresh background is built for each
                // call.
                gdi::detail::BlendCoverageRow(row.data(), coverage.data() + start, width, kColour);
                for (int i = 0; i < width; ++i) {
                    const unsigned a = unsigned(start + i);
                    // The expected pixel has a zero top byte, so the whole 32-bit value is
                    // checked, not just the three channels.
                    const uint32_t want = (expected(0xFD, level, a) << 16) | (expected(0x00, 255 - level, a) << 8) |
                                          expected(0xD7, level ^ 0x5A, a);
                    ASSERT_EQ(row[size_t(i)], want) << "width " << width << ", background " << level << ", coverage " << a;
                }
            }
        }
    }
}
