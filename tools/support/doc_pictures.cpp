/*
 * Builds the list of pictures on the first call of DocPictures and hands out the same list from
 * then on. Nothing is drawn here: an entry is plain data, either tiles (a program state plus a
 * crop of its window) with a zoom and numbered call-outs, or, for the two .webp entries, a
 * recording. The states are RunSetup values for a HeadlessRun to carry out. Call-outs are placed
 * by hand relative to the crops, so moving a crop's left or top edge means moving the call-outs
 * that lie on it.
 */
#include "tools/support/doc_pictures.h"

namespace tooling {

namespace {

// Thumb positions: a value v of a bar is at (1 - v / max) x 200 (full range) or
// (1 - v / max) x 100 (signed bars, 0 in the middle).
constexpr int kZeroAcceleration = 100;
constexpr int kZeroVerticalSpeed = 100;

// A state without a preset, its bars set to thumb positions; kLeaveAlone keeps a bar where
// start-up put it. The positions are copied by index, so the argument order must stay that of
// RunSetup::scroll.
RunSetup Stopped(int acceleration, int airspeed, int verticalSpeed, int altitude) {
    RunSetup setup;
    setup.preset = Preset::None;
    const int positions[kScrollBarCount] = {acceleration, airspeed, verticalSpeed, altitude};
    for (int i = 0; i < kScrollBarCount; ++i)
        setup.scroll[i] = positions[i];
    return setup;
}

RunSetup StartUp() { return Stopped(kLeaveAlone, kLeaveAlone, kLeaveAlone, kLeaveAlone); }

// The window's pieces, in client pixels; the tape crops keep a margin for the call-outs.
constexpr RECT kWholeWindow{0, 0, 744, 805};
// Call-outs count from the crop's corner, not the window's: x 66 in this tile is window x 96.
constexpr RECT kAirspeedTape{30, 0, 150, 380};
constexpr RECT kAltitudeTape{643, 4, 744, 380};
// Has the same left and right edges as kAltitudeTape. guide-scale-top depends on that, because it
// places its second tile with the offset computed from the full tape.
constexpr RECT kAltitudeTapeTop{643, 4, 744, 200};
constexpr RECT kAltitudeTapeBottom{643, 150, 744, 380};
constexpr RECT kAltitudeWithBox{552, 4, 716, 380};
constexpr RECT kAirspeedReadout{40, 176, 100, 210};
constexpr RECT kAltitudeReadout{630, 166, 716, 220};
constexpr RECT kConventionalAirspeed{30, 427, 150, 805};
constexpr RECT kConventionalAltitude{634, 427, 744, 805};
constexpr RECT kControls{196, 382, 548, 800};
constexpr RECT kLabelsAndReadout{40, 10, 160, 205};  // at scale 1; doubled at scale 2

// Where the second and third tile of a figure begin, in figure pixels before enlarging.
constexpr int After(const RECT& tile) { return int(tile.right - tile.left) + kTileGap; }
// 120 pixels of tile plus the gap of 12 give 132. These offsets hold only for figures that keep
// the default gap.
constexpr int kSecondAirspeedTile = After(kAirspeedTape);
constexpr int kSecondAltitudeTile = After(kAltitudeTape);
// Two tiles of 101 pixels, each followed by a gap: 2 x (101 + 12) = 226. The first two tiles must
// be equally wide for this to be right.
constexpr int kThirdAltitudeTile = 2 * After(kAltitudeTapeTop);
constexpr int kSecondBoxTile = After(kAltitudeWithBox);
constexpr int kSecondReadoutTile = After(kAirspeedReadout);
constexpr int kSecondConventionalTile = After(kConventionalAirspeed);

// Wraps a still picture. The recording keeps its defaults, and so do the figure's background and
// gap, which AtTwoScales changes afterwards.
DocPicture Figured(const char* file, std::vector<Tile> tiles, int zoom, std::vector<Callout> callouts) {
    return DocPicture{file, Figure{std::move(tiles), zoom, std::move(callouts)}, {}};
}

// The same part of the window at scale 1 and at scale 2, side by side on white.
DocPicture AtTwoScales(const char* file) {
    RunSetup doubled = StartUp();
    doubled.scale = 2;
    const RECT& r = kLabelsAndReadout;
    // Crops are in device pixels, so at scale 2 the same part of the window lies at doubled
    // coordinates: {80, 20, 320, 410}. The tiles come out 120 x 195 and 240 x 390, and zoom 1
    // leaves both as the program drew them.
    DocPicture picture = Figured(file, {{StartUp(), r}, {doubled, {2 * r.left, 2 * r.top, 2 * r.right, 2 * r.bottom}}}, 1, {});
    picture.figure.background = RGB(255, 255, 255);
    picture.figure.gap = 16;
    return picture;
}

std::vector<DocPicture> MakeDocPictures() {
    DocPicture flight;
    flight.file = "stress-flight.webp";
    flight.recording.setup.preset = Preset::Stress;
    flight.recording.frames = 261;  // 20.9 s: long enough to fall through 18000 ft
    // At 20 ms a tick a frame lasts 80 ms, and 261 frames of 80 ms make the 20.9 s. Changing
    // either number moves the end of the film.
    flight.recording.ticksPerFrame = 4;

    // A real flight: FlightGear's c172p taking off and climbing, replayed from the shipped sample.
    DocPicture realFlight;
    realFlight.file = "real-flight.webp";
    realFlight.recording.setup.preset = Preset::None;
    // The macro has to be a string literal, since the path is joined by the compiler.
    realFlight.recording.setup.replay = ORVALE_SAMPLES_DIR "/takeoff-climb.csv";
    realFlight.recording.frames = 200;
    realFlight.recording.ticksPerFrame = 10;

    // Added to the x of a call-out to put it on a later tile: x2 + 100 is figure pixel 232, which
    // is x 100 within the second airspeed tile.
    const int x2 = kSecondAirspeedTile, a2 = kSecondAltitudeTile, a3 = kThirdAltitudeTile;
    const int b2 = kSecondBoxTile, r2 = kSecondReadoutTile, c2 = kSecondConventionalTile;
    // Position 149 is 1 - 149 / 200 = 0.255 of the range; with a maximum of 780 kt that is 198.9
    // kt. Position 138 gives 0.31 x 780 = 241.8 kt.
    const RunSetup at199kt = Stopped(kZeroAcceleration, 149, kLeaveAlone, kLeaveAlone);
    const RunSetup at242kt = Stopped(kZeroAcceleration, 138, kLeaveAlone, kLeaveAlone);
    // On the signed bar 50 is half of the positive maximum (1 - 50 / 100 = 0.5) and 150 is half of
    // the negative one, so the two states differ only in the direction of the trend.
    const RunSetup rising = Stopped(50, 136, kLeaveAlone, kLeaveAlone);   // 249.6 kt, +10 kt/s
    const RunSetup falling = Stopped(150, 136, kLeaveAlone, kLeaveAlone);  // 249.6 kt, -10 kt/s
    RunSetup descending = StartUp();
    descending.preset = Preset::Reset;
    descending.ticks = 10;  // 24994 ft: the drum between two rows
    RunSetup readingTrial = StartUp();
    // No trial comes before the first, so the session stops at its stimulus without any answer
    // having been sent.
    readingTrial.experimentTrial = 1;
    // Altitude uses the full-range formula, so a higher position is a lower altitude: 198 is 1% of
    // the maximum, 145 is 27.5% and 55 is 72.5%.
    const auto level = [](int altitude) { return Stopped(kLeaveAlone, kLeaveAlone, kZeroVerticalSpeed, altitude); };

    // A call-out reads number, disc, target. Where disc and target are the same point, as
    // throughout guide-halves, only the disc is drawn, without line or ring.
    return {
        flight,
        realFlight,
        Figured("startup.png", {{StartUp(), kWholeWindow}}, 1, {}),
        AtTwoScales("scale.png"),
        Figured("guide-halves.png", {{StartUp(), kWholeWindow}}, 1,
              {{1, {160, 191}, {160, 191}}, {2, {590, 100}, {590, 100}}, {3, {160, 618}, {160, 618}},
               {4, {590, 618}, {590, 618}}, {5, {372, 690}, {372, 690}}, {6, {180, 401}, {180, 401}}}),
        Figured("guide-airspeed-zones.png", {{Stopped(kZeroAcceleration, kLeaveAlone, kLeaveAlone, kLeaveAlone), kAirspeedTape}}, 2,
              {{1, {100, 192}, {66, 192}}, {2, {100, 150}, {62, 150}}, {3, {100, 235}, {62, 235}},
               {4, {100, 80}, {62, 80}}, {5, {100, 300}, {62, 300}}, {6, {100, 14}, {64, 24}}, {7, {100, 370}, {64, 361}}}),
        Figured("guide-speed-bands.png", {{at199kt, kAirspeedTape}}, 2,
              {{1, {100, 37}, {30, 37}}, {2, {100, 65}, {25, 65}}, {3, {100, 84}, {40, 84}},
               {4, {100, 140}, {45, 140}}, {5, {100, 350}, {30, 350}}}),
        Figured("guide-reference-lines.png", {{at199kt, kAirspeedTape}, {at242kt, kAirspeedTape}}, 2,
              {{1, {100, 75}, {60, 92}}, {2, {100, 345}, {60, 328}}, {3, {x2 + 100, 228}, {x2 + 66, 228}}}),
        Figured("guide-trend-bar.png", {{rising, kAirspeedTape}, {falling, kAirspeedTape}}, 2,
              {{1, {100, 60}, {74, 82}}, {2, {100, 191}, {74, 191}}, {3, {x2 + 100, 340}, {x2 + 74, 321}}}),
        Figured("guide-rolling-digits.png", {{rising, kAirspeedReadout}, {descending, kAltitudeReadout}}, 4,
              {{1, {20, 45}, {36, 26}}, {2, {45, 45}, {50, 26}}, {3, {r2 + 20, 45}, {r2 + 35, 34}},
               {4, {r2 + 80, 24}, {r2 + 61, 24}}}),
        Figured("guide-altitude-zones.png", {{StartUp(), kAltitudeTape}}, 2,
              {{1, {83, 189}, {59, 189}}, {2, {83, 129}, {55, 129}}, {3, {83, 247}, {55, 247}},
               {4, {83, 50}, {55, 50}}, {5, {83, 290}, {55, 290}}, {6, {83, 13}, {59, 13}}}),
        Figured("guide-scale-top.png", {{level(182), kAltitudeTapeTop}, {level(145), kAltitudeTapeTop}, {level(55), kAltitudeTapeTop}}, 2,
              {{1, {83, 13}, {59, 13}}, {2, {a2 + 83, 13}, {a2 + 59, 13}}, {3, {a3 + 83, 13}, {a3 + 59, 13}}}),
        Figured("guide-ground.png", {{level(198), kAltitudeTapeBottom}}, 2,
              {{1, {83, 190}, {27, 190}}, {2, {83, 137}, {59, 137}}, {3, {83, 108}, {59, 108}}}),
        Figured("guide-18000-line.png", {{level(134), kAltitudeTape}, {StartUp(), kAltitudeTape}}, 2,
              {{1, {83, 230}, {55, 230}}, {2, {83, 189}, {59, 189}}, {3, {a2 + 83, 318}, {a2 + 55, 318}}}),
        Figured("guide-vertical-speed.png",
              {{Stopped(kLeaveAlone, kLeaveAlone, 90, 145), kAltitudeWithBox}, {Stopped(kLeaveAlone, kLeaveAlone, 110, 145), kAltitudeWithBox}}, 2,
              {{1, {9, 40}, {9, 68}}, {2, {90, 40}, {90, 68}}, {3, {50, 189}, {95, 189}},
               {4, {b2 + 9, 345}, {b2 + 9, 309}}, {5, {b2 + 89, 345}, {b2 + 89, 310}}}),
        Figured("guide-conventional.png", {{StartUp(), kConventionalAirspeed}, {StartUp(), kConventionalAltitude}}, 2,
              {{1, {100, 124}, {62, 124}}, {2, {100, 191}, {64, 191}}, {3, {100, 80}, {74, 100}}, {4, {100, 300}, {20, 300}},
               {5, {c2 + 92, 76}, {c2 + 68, 76}}, {6, {c2 + 92, 191}, {c2 + 69, 191}}}),
        Figured("guide-experiment-reading.png", {{readingTrial, kWholeWindow}}, 1,
              {{1, {60, 40}, {60, 40}}, {2, {130, 196}, {100, 196}}, {3, {130, 120}, {107, 120}},
               {4, {372, 150}, {372, 150}}, {5, {590, 618}, {590, 618}}}),
        Figured("guide-controls.png", {{StartUp(), kControls}}, 1,
              {{1, {14, 18}, {14, 18}}, {2, {134, 18}, {134, 18}}, {3, {254, 18}, {254, 18}},
               {4, {12, 300}, {59, 252}}, {5, {160, 175}, {130, 213}}, {6, {195, 290}, {226, 238}},
               {7, {330, 300}, {294, 264}}, {8, {95, 370}, {80, 397}}, {9, {255, 370}, {186, 397}},
               {10, {165, 262}, {165, 236}}}),
    };
}

}  // namespace

// The suffix alone decides, and it is case-sensitive: an entry named .webp needs its recording
// filled in, and its figure does not count.
bool DocPicture::IsAnimation() const { return file.ends_with(".webp"); }

const std::vector<DocPicture>& DocPictures() {
    // A local static is initialised once, even when several threads call at the same time, so the
    // reference stays good until the program exits.
    static const std::vector<DocPicture> pictures = MakeDocPictures();
    return pictures;
}

}  // namespace tooling
