/*
 * Checks the data side of the tapes on plain values, without painting: the tick list and its text,
 * rectangles, configuration records and the base tape. Entry builds list items, Values flattens a
 * list into a vector that can be compared, and ExpectConsistent walks the ring of nodes from its
 * sentinel after a change. The configuration records hold bands, so their assignment follows the
 * band rule tested just before them. The tape tests run Init with a null device context and read
 * the fields it derives.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tapes/AirspeedTapeConfig.h"
#include "tapes/Rect.h"
#include "nonlinear_altitude/NonLinearAltitudeModel.h"
#include "tapes/ConventionalAltitudeModel.h"
#include "tapes/TapeBase.h"
#include "tapes/TickList.h"

namespace {

// strncpy pads a short text with zeros but stops one byte before the end of the array, so a text
// that fills the rest relies on a new TickEntry having a zero in its last byte.
TickEntry Entry(int kind, int value, int y, const char* text = "") {
    TickEntry e;
    e.kind = kind;
    e.value = value;
    e.y = y;
    std::strncpy(e.text, text, sizeof e.text - 1);
    return e;
}

std::vector<int> Values(const TickList& list) {
    std::vector<int> out;
    for (const TickEntry& e : list)
        out.push_back(e.value);
    return out;
}

// Walks the links both ways and checks that they agree with each other and with size.
void ExpectConsistent(const TickList& list) {
    // The list is a ring closed by the sentinel, so a walk ends when it is back at head. For the
    // last node, next is the sentinel, so this loop also checks the sentinel's prev.
    int forward = 0;
    for (TickList::Node* n = list.head->next; n != list.head; n = n->next) {
        EXPECT_EQ(n->next->prev, n);
        ++forward;
    }
    int backward = 0;
    for (TickList::Node* n = list.head->prev; n != list.head; n = n->prev)
        ++backward;
    EXPECT_EQ(forward, list.size);
    EXPECT_EQ(backward, list.size);
}

TEST(TickList, EmptyListIteratesNothing) {
    TickList list;
    EXPECT_EQ(list.size, 0);
    EXPECT_TRUE(list.begin() == list.end());
    // An empty ring is the sentinel linked to itself in both directions; Clear on an empty list
    // must leave it that way.
    EXPECT_EQ(list.head->next, list.head);
    EXPECT_EQ(list.head->prev, list.head);
    list.Clear();
    EXPECT_EQ(list.size, 0);
    ExpectConsistent(list);
}

TEST(TickList, KeepsInsertionOrderAndCopiesEntries) {
    TickList list;
    TickEntry e = Entry(0, 100, 81, "100");
    list.PushBack(e);
    e.value = 300;  // the list holds its own copy
    list.PushBack(Entry(0, 300, 57, "300"));
    list.PushBack(Entry(5, 10, 105, "10"));
    // The values are deliberately out of numeric order, so a list that sorted its entries would
    // fail here.
    EXPECT_EQ(Values(list), (std::vector<int>{100, 300, 10}));
    EXPECT_STREQ(list.begin()->text, "100");
    EXPECT_EQ(list.size, 3);
    ExpectConsistent(list);
}

TEST(TickList, EraseReturnsTheFollowingNode) {
    struct Case {
        int erase;  // position to erase
        std::vector<int> left;
        bool returnsSentinel;
    };
    // Erasing position 1 of {1, 2, 3} leaves {1, 3} and returns the node of 3. Erasing the last
    // position returns the sentinel, which lets a loop that erases while it walks stop as usual.
    const Case cases[] = {
        {0, {2, 3}, false},
        {1, {1, 3}, false},
        {2, {1, 2}, true},
    };
    for (const Case& c : cases) {
        TickList list;
        for (int v : {1, 2, 3})
            list.PushBack(Entry(0, v, 0));
        TickList::Node* node = list.head->next;
        for (int i = 0; i < c.erase; ++i)
            node = node->next;
        // The successor is read while node is still linked, because node must not be used once it
        // is erased.
        TickList::Node* expected = node->next;
        TickList::Node* next = list.Erase(node);
        EXPECT_EQ(next, expected);
        EXPECT_EQ(next == list.Sentinel(), c.returnsSentinel);
        EXPECT_EQ(Values(list), c.left);
        EXPECT_EQ(list.size, 2);
        ExpectConsistent(list);
    }
}

TEST(TickList, ErasingTheSentinelChangesNothing) {
    // Of an empty list and of a full one; the list must still free its sentinel once.
    for (int count : {0, 3}) {
        TickList list;
        for (int v = 1; v <= count; ++v)
            list.PushBack(Entry(0, v, 0));
        TickList::Node* const sentinel = list.Sentinel();
        EXPECT_EQ(list.Erase(sentinel), sentinel);
        EXPECT_EQ(list.Sentinel(), sentinel);
        EXPECT_EQ(list.size, count);
        EXPECT_EQ(Values(list).size(), size_t(count));
        ExpectConsistent(list);
    }
}

TEST(TickList, ClearEmptiesAndTheListStaysUsable) {
    TickList list;
    for (int v = 0; v < 20; ++v)
        list.PushBack(Entry(0, v, v));
    list.Clear();
    EXPECT_EQ(list.size, 0);
    EXPECT_TRUE(list.begin() == list.end());
    // Adding after Clear shows that the sentinel's links were reset; a link left on an old node
    // would break the order or the counts.
    list.PushBack(Entry(0, 7, 7));
    EXPECT_EQ(Values(list), (std::vector<int>{7}));
    ExpectConsistent(list);
}

TEST(TickText, FormatsAndCutsToSevenCharacters) {
    struct Case {
        int value;
        const char* text;
    };
    // The minus sign counts as one of the seven characters, so -1234567 loses its last digit and
    // becomes -123456. The lowest int is written as a subtraction because 2147483648 does not fit
    // in an int.
    for (const Case c : {Case{0, "0"}, {-40, "-40"}, {55500, "55500"}, {1234567, "1234567"}, {-1234567, "-123456"},
                         {2147483647, "2147483"}, {-2147483647 - 1, "-214748"}}) {
        char text[8];
        // With the buffer full of x, a missing terminator shows up as extra characters in the
        // comparison.
        std::memset(text, 'x', sizeof text);
        FormatTickText(text, c.value);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(Rect, ConstructionAndCopy) {
    const Rect zero;
    EXPECT_EQ(zero, Rect(0, 0, 0, 0));
    const Rect r(40, 10, 99, 372);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 99);
    EXPECT_EQ(r.bottom, 372);
    Rect copy;
    copy = r;
    EXPECT_EQ(copy, r);
}

TEST(SpeedBand, AssignmentCopiesOnlyTheConfiguredInts) {
    SpeedBand source(500, 800);
    source.reserved[0] = 1;
    source.reserved[2] = 3;
    source.rectCount = 2;
    source.rects[0] = Rect(45, 22, 94, 52);
    SpeedBand target;
    // The target starts with a count and a rectangle unlike the source's, so a copy of either
    // would be noticed.
    target.rectCount = 1;
    target.rects[0] = Rect(1, 2, 3, 4);
    target = source;
    EXPECT_EQ(target.lowSpeed, 500);
    EXPECT_EQ(target.highSpeed, 800);
    EXPECT_EQ(target.reserved[0], 1);
    EXPECT_EQ(target.reserved[2], 3);
    EXPECT_EQ(target.rectCount, 1);
    EXPECT_EQ(target.rects[0], Rect(1, 2, 3, 4));
}

TEST(AirspeedTapeConfig, RecordAssignmentKeepsTheTargetsBandRectangles) {
    AirspeedTapeConfig source;
    FillBuiltInAirspeedConfig(source, kNonLinearLinearZoneHeight);
    source.bands[1].rectCount = 2;
    source.markers[0].y = 283;
    AirspeedTapeConfig target;
    target.bands[1].rectCount = 1;
    target = source;
    // The 120 comes from the built-in record and shows that the band's speeds were copied, while
    // the count of 1 shows that its rectangles were not.
    EXPECT_EQ(target.bands[1].lowSpeed, 120);
    EXPECT_EQ(target.bands[1].rectCount, 1);
    EXPECT_EQ(target.markers[0].y, 283);  // markers are copied whole
    EXPECT_EQ(target.tapeRect, Rect(40, 10, 99, 372));
}

TEST(AirspeedTapeConfig, BuiltInRecords) {
    // The two built-in records are expected to differ in linearZoneHeight alone; the other checks
    // are the same for both.
    for (int zone : {kNonLinearLinearZoneHeight, kConventionalLinearZoneHeight}) {
        AirspeedTapeConfig c;
        FillBuiltInAirspeedConfig(c, zone);
        EXPECT_EQ(c.minSpeed, 0);
        EXPECT_EQ(c.maxSpeed, 800);
        EXPECT_EQ(c.trendSeconds, 8);
        EXPECT_FLOAT_EQ(c.reservedFactor, 0.4f);
        EXPECT_EQ(c.tapeRect, Rect(40, 10, 99, 372));
        EXPECT_EQ(c.readoutHeight, 14);
        EXPECT_EQ(c.scaleMargin, 12);
        EXPECT_EQ(c.textHalfHeight, 7);
        EXPECT_EQ(c.labelHalfHeight, 9.0f);
        EXPECT_EQ(c.linearZoneHeight, zone);
        EXPECT_EQ(c.linearZoneKnots, 4);
        const int bands[3][2] = {{500, 800}, {120, 500}, {100, 300}};
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(c.bands[b].lowSpeed, bands[b][0]);
            EXPECT_EQ(c.bands[b].highSpeed, bands[b][1]);
            EXPECT_EQ(c.bands[b].rectCount, 0);
        }
        const int markers[2][4] = {{240, 60, 60, 250}, {120, 250, 60, 60}};
        for (int m = 0; m < 2; ++m) {
            EXPECT_EQ(c.markers[m].speed, markers[m][0]);
            EXPECT_EQ(c.markers[m].red, markers[m][1]);
            EXPECT_EQ(c.markers[m].green, markers[m][2]);
            EXPECT_EQ(c.markers[m].blue, markers[m][3]);
        }
    }
    // The loop compares the records with these constants themselves, so a changed constant would
    // go unnoticed without the two literal checks.
    EXPECT_EQ(kNonLinearLinearZoneHeight, 72);
    EXPECT_EQ(kConventionalLinearZoneHeight, 49);
}

// A tape with the base class's Init, to check the base operations alone.
class PlainTape : public TapeBase {
public:
    // Both overrides are empty, so what the tests read comes from the base class. The using line
    // below makes SetDrumFields callable from them.
    void Update(float) override {}
    void Overlay(HDC, float, float, int, int) override {}
    using TapeBase::SetDrumFields;
};

TEST(TapeBase, InitDerivesTheRowsFromTheArea) {
    struct Case {
        Rect area;
        int centreY, halfSpan;
    };
    // The expected centre is the middle row, 391 + 362 / 2 = 572, and halfSpan is half the height
    // less 7: 362 / 2 - 7 = 174. For a height of 11 that gives 5 - 7 = -2, so a small area yields
    // a negative span and not a clamped zero.
    const Case cases[] = {
        {Rect(0, 0, 59, 362), 181, 174},
        {Rect(645, 391, 704, 753), 572, 174},
        {Rect(0, 362, 59, 0), 181, 174},  // upside down: the height is taken as a magnitude
        {Rect(0, -11, 10, 0), -5, -2},    // halves truncate toward zero
    };
    for (const Case& c : cases) {
        PlainTape tape;
        // The 7 is no real bitmap, just a recognisable value to find again in background.
        tape.Init(HDC(), c.area, HBITMAP(7));
        EXPECT_EQ(tape.area, c.area);
        EXPECT_EQ(tape.background, HBITMAP(7));
        EXPECT_EQ(tape.centreY, c.centreY);
        EXPECT_EQ(tape.halfSpan, c.halfSpan);
        EXPECT_EQ(tape.readoutHalfHeight, 22);
        EXPECT_EQ(tape.bandCount, 0);  // only the altitude tapes' Init sets these
        EXPECT_EQ(tape.linearZoneLength, 0);
    }
}

TEST(TapeBase, AltitudeTapesInitTheirBandsAndZone) {
    NonLinearAltitudeModel nonLinear;
    ConventionalAltitudeModel conventional;
    // The area is that of the first case above and must give the same rows, so the altitude tapes
    // have to keep the base derivation as well as set their own bands and zone.
    TapeBase* tapes[] = {&nonLinear, &conventional};
    for (TapeBase* tape : tapes) {
        tape->Init(HDC(), Rect(0, 0, 59, 362), HBITMAP());
        EXPECT_EQ(tape->centreY, 181);
        EXPECT_EQ(tape->halfSpan, 174);
        EXPECT_EQ(tape->bandCount, 5);
        EXPECT_EQ(tape->linearZoneLength, 63);
    }
}

TEST(TapeBase, StartsEmptyAndZeroed) {
    // Init is not called here, so the values below come from construction alone.
    PlainTape tape;
    EXPECT_EQ(tape.ticks.size, 0);
    EXPECT_EQ(tape.area, Rect());
    EXPECT_FALSE(bool(tape.background));
    EXPECT_EQ(tape.centreY, 0);
    EXPECT_EQ(tape.hundreds, 0);
    EXPECT_EQ(tape.drumTensBelow, 0);
}

TEST(TapeBase, DrumFields) {
    struct Case {
        int feet, hundreds, tens, above, below;
    };
    // For 5321 feet, hundreds is 5321 / 100 = 53 and the remaining 21 is cut to the ten, 20, with
    // 30 above and 10 below. The neighbours wrap within 0 to 90: 99 feet has 0 above its 90, and 0
    // feet has 90 below its 0.
    const Case cases[] = {
        {5321, 53, 20, 30, 10}, {0, 0, 0, 10, 90},        {99, 0, 90, 0, 80},
        {12345, 123, 40, 50, 30}, {55000, 550, 0, 10, 90}, {1095, 10, 90, 0, 80},
    };
    for (const Case& c : cases) {
        PlainTape tape;
        tape.SetDrumFields(c.feet);
        EXPECT_EQ(tape.hundreds, c.hundreds) << c.feet;
        EXPECT_EQ(tape.drumTens, c.tens) << c.feet;
        EXPECT_EQ(tape.drumTensAbove, c.above) << c.feet;
        EXPECT_EQ(tape.drumTensBelow, c.below) << c.feet;
    }
}

}  // namespace
