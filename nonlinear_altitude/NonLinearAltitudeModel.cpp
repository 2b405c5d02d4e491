#include <cmath>
#include <cstdlib>

#include "nonlinear_altitude/AltitudeScale.h"
#include "nonlinear_altitude/NonLinearAltitudeModel.h"
#include "nonlinear_altitude/NonLinearAltitudeState.h"
#include "tapes/TapeNumbers.h"

int altitudeFeet = 0;
int altitudeTens = 0;
int nearGround = 0;
int groundY = 0;
int markerY = 0;

namespace {

constexpr int kBandThresholds[] = {1000, 5000, 10000, 20000, 28000};
constexpr int kNearGroundAltitude = 1150;
constexpr int kMarkerAltitude = 18000;
// Above this every integer quantity of the scale (2 x A at most) still fits an int.
constexpr float kMaxAltitude = 1e9f;
// Two labels of different values closer than this print into each other: the label font's
// digits are 9 rows tall, and one row of tape between them keeps both readable.
constexpr int kMinLabelPitch = 10;

bool IsMultiple(int v, int of) { return v % of == 0; }

// The compressed-zone geometry of one Update.
struct Zones {
    int c, h, z;
    int hi, lo;
    double kUp, kDown;

    int Above(int v) const { return c - h - z - 1 - CompressedRows(v - hi, kUp); }
    int Below(int v) const { return c + h + z + CompressedRows(lo - v, kDown); }
};

class TickAppender {
public:
    explicit TickAppender(TickList& ticks) : ticks_(ticks) {}

    void Add(int kind, int value, int y, bool labelled) {
        TickEntry e;
        e.kind = kind;
        e.value = value;
        e.y = y;
        if (labelled)
            FormatTickText(e.text, value);
        ticks_.PushBack(e);
    }
    void Label(int value, int y) { Add(NonLinearAltitudeModel::kScaleLabel, value, y, true); }

private:
    TickList& ticks_;
};

// Labelled ticks of the compressed zones for one Update, in the steps the bands are made of.
struct ScaleLabeller {
    TickAppender& out;
    const Zones& zn;
    int a;     // the altitude, whole feet
    int vTop;  // the value at the top of the upper compressed zone

    void Above(int v) const { out.Label(v, zn.Above(v)); }
    void Below(int v) const { out.Label(v, zn.Below(v)); }
    // The first multiple of step above the upper zone's edge.
    int FirstAbove(int step) const { return (zn.hi / step + 1) * step; }

    // Every 5000 ft from the scale top down to the upper zone's edge, then the next 1000.
    void UpperRun() const {
        for (int v = vTop / 5000 * 5000; v > zn.hi; v -= 5000)
            Above(v);
        Above(FirstAbove(1000));
    }

    // Every multiple of step up to the scale top, on whichever side of the linear zones it lies.
    void EitherSideEvery(int step) const {
        for (int v = step; v <= vTop / step * step; v += step) {
            if (v > zn.hi)
                Above(v);
            else if (v < zn.lo)
                Below(v);
        }
    }

    // Band 1 below the zones: 500, every 1000 down to the edge, the 500 under it, and where
    // the edge comes within 1100 ft of the ground, 100 and (above 700) 700.
    void LowBandBelow() const {
        const int lo = zn.lo;
        Below(500);
        for (int v = 1000; v <= lo / 1000 * 1000; v += 1000)
            Below(v);
        Below((lo / 500 - (IsMultiple(lo, 500) ? 1 : 0)) * 500);
        if (lo < 1100) {
            Below(100);
            if (lo > 700)
                Below(700);
        }
    }

    // Band 2 below the zones: 2000 and 5000 where they lie below the edge, and the edge's
    // own thousand unless it is one of those or the edge itself.
    void MiddleBandBelow() const {
        const int lo = zn.lo;
        if (lo > 2000)
            Below(2000);
        if (lo > 5000)
            Below(5000);
        const int e = lo / 1000 * 1000;
        if (e != lo && e != 5000 && e != 2000)
            Below(e);
    }

    // The top band: every 10000 above the zones (the last may lie beyond the scale top, even
    // off the surface), the next 2000, every 10000 below, and the 5000 under the edge.
    void TopBand() const {
        const int first = FirstAbove(10000);
        const int more = (vTop - zn.hi) / 10000;
        for (int i = 0; i == 0 || i <= more; ++i)
            Above(first + i * 10000);
        Above(FirstAbove(2000));
        for (int v = 10000; v <= zn.lo / 10000 * 10000; v += 10000) {
            if (v < zn.lo)
                Below(v);
        }
        Below(zn.lo / 5000 * 5000);
    }
};

// Labelled ticks of the compressed zones, chosen by altitude band.
void AppendScaleLabels(const ScaleLabeller& labels, int band) {
    switch (band) {
    case 0:
        labels.UpperRun();
        break;
    case 1:
        labels.UpperRun();
        if (labels.a > kNearGroundAltitude)
            labels.LowBandBelow();
        break;
    case 2:
        labels.UpperRun();
        labels.MiddleBandBelow();
        break;
    case 3:
        labels.EitherSideEvery(5000);
        labels.Below(labels.zn.lo / 2000 * 2000);
        labels.Above(labels.FirstAbove(2000));
        break;
    case 4:
        labels.EitherSideEvery(10000);
        labels.Above(labels.FirstAbove(2000));
        break;
    default:
        labels.TopBand();
        break;
    }
}

// How round a label's value is: 5000 has three trailing zeros, 4500 two.
int TrailingZeros(int value) {
    if (value == 0)
        return 10;
    int zeros = 0;
    for (; value % 10 == 0; value /= 10)
        ++zeros;
    return zeros;
}

bool Overprints(const TickEntry& a, const TickEntry& b) {
    return a.kind == NonLinearAltitudeModel::kScaleLabel && a.value != b.value && std::abs(a.y - b.y) < kMinLabelPitch;
}

// Leaves no two compressed-zone labels that print into each other: of two, the rounder value
// stays (on a tie, the one listed first). The same value listed twice is left alone.
void DropOverprintedLabels(TickList& ticks) {
    TickList::Node* const end = ticks.Sentinel();
    for (TickList::Node* node = end->next; node != end;) {
        const TickEntry& label = node->entry;
        if (label.kind != NonLinearAltitudeModel::kScaleLabel) {
            node = node->next;
            continue;
        }
        bool rounder = true;  // than every earlier label it would print into
        bool overprints = false;
        for (TickList::Node* kept = end->next; kept != node; kept = kept->next) {
            if (Overprints(kept->entry, label)) {
                overprints = true;
                rounder = rounder && TrailingZeros(label.value) > TrailingZeros(kept->entry.value);
            }
        }
        if (!overprints) {
            node = node->next;
        } else if (!rounder) {
            node = ticks.Erase(node);
        } else {
            for (TickList::Node* kept = end->next; kept != node;)
                kept = Overprints(kept->entry, label) ? ticks.Erase(kept) : kept->next;
            node = node->next;
        }
    }
}

}  // namespace

int NonLinearAltitudeModel::LabelBand(int a) {
    int band = 0;
    for (const int threshold : kBandThresholds) {
        if (a < threshold)
            return band;
        ++band;
    }
    return band;
}

int NonLinearAltitudeModel::TapeScaleTop(int a) { return a < 10000 ? 20000 : a < 30000 ? 2 * a : 60000; }

void NonLinearAltitudeModel::Update(float altitude) {
    if (!(altitude >= 0.0f && altitude <= kMaxAltitude))
        return;  // negative, not a number or beyond the scale arithmetic: keep the last state
    ticks.Clear();

    const int a = int(altitude);
    const int a10 = a / 10 * 10;
    altitudeFeet = a;
    altitudeTens = a10;
    const int t100 = (a + 110) / 100 * 100;
    const int l100 = (a - 30) / 100 * 100;
    const int band = LabelBand(a);
    const int vTop = TapeScaleTop(a);
    SetDrumFields(a);
    nearGround = 0;

    const int c = centreY;
    const int h = readoutHalfHeight;
    const int z = linearZoneLength;
    const int s = halfSpan - h - z;
    TickAppender out(ticks);

    for (int v = t100 - 100; v <= t100 + 400; v += 100)
        out.Add(kNearAbove, v, TruncToInt((c - h) - (v - a) * kLinearRowsPerFoot + 5), IsMultiple(v, 200));

    auto nearBelowRow = [&](int v) { return TruncToInt((c + h) + (a - v) * kLinearRowsPerFoot - 5); };
    if (a > kNearGroundAltitude) {
        for (int v = l100 + 100; v >= l100 - 400; v -= 100) {
            if (v >= 0)
                out.Add(kNearBelow, v, nearBelowRow(v), IsMultiple(v, 200));
        }
    } else {
        for (int v = 0; v <= l100 + 100; v += 100)
            out.Add(kNearBelow, v, nearBelowRow(v), true);
        nearGround = 1;
    }

    Zones zn{c, h, z, UpperZoneEdge(a), LowerZoneEdge(a), 0.0, 0.0};
    // Zero when a zone has no room beyond it; it is then never consulted in the flight range.
    if (vTop > zn.hi)
        zn.kUp = s / std::sqrt(double(vTop - zn.hi));
    if (zn.lo > 0)
        zn.kDown = s / std::sqrt(double(zn.lo));

    if (a < kNearGroundAltitude) {
        groundY = TruncToInt((c + h) + a * kLinearRowsPerFoot - 3);
        if (groundY < c + h + 2)
            groundY = c + h + 2;
    } else {
        groundY = area.bottom;
    }

    if (a10 - 90 < kMarkerAltitude && kMarkerAltitude < a10 + 90)
        markerY = -1;
    else if (zn.lo < kMarkerAltitude && kMarkerAltitude < zn.hi)
        markerY = a < kMarkerAltitude ? TruncToInt((c - h) - (kMarkerAltitude - a) * kLinearRowsPerFoot + 4)
                                      : TruncToInt((c + h) + (a - kMarkerAltitude) * kLinearRowsPerFoot - 2);
    else if (a < kMarkerAltitude)
        markerY = c - h - z - CompressedRows(std::abs(kMarkerAltitude - zn.hi), zn.kUp);
    else
        markerY = c + h + z + CompressedRows(std::abs(kMarkerAltitude - zn.lo), zn.kDown);

    AppendScaleLabels(ScaleLabeller{out, zn, a, vTop}, band);
    DropOverprintedLabels(ticks);
}
