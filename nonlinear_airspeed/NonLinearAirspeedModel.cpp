#include <cmath>
#include <limits>

#include "nonlinear_airspeed/NonLinearAirspeedTape.h"
#include "tapes/TapeNumbers.h"

namespace {

// Gap between the readout box and the first row of the linear zone on either side.
constexpr int32_t kBoxGap = 5;
// Band rectangles are inset this far from the tape's left and right edges.
constexpr int32_t kBandInset = 5;
// The third band is a narrower strip: its left edge moves this far right.
constexpr int32_t kThirdBandShift = 20;
// A band reaching the scale's maximum runs up to this far below the tape's top.
constexpr int32_t kBandTopInset = 4;
// Trends shorter than this many knots count as no trend.
constexpr double kTrendThreshold = 0.001;
// Pixels per square-root knot that fit `knots` of scale into `span` pixels. Infinite when
// an edge of the linear zone reaches or passes the end of the scale: no speed of the scale
// then lies beyond that edge, so the factor is never used.
double ZoneFactor(double span, double knots) {
    return knots > 0.0 ? span / std::sqrt(knots) : std::numeric_limits<double>::infinity();
}

}  // namespace

void StepSizeList::Append(int32_t value) {
    int32_t* grown = new int32_t[size_t(count) + 1];
    for (int32_t i = 0; i < count; ++i)
        grown[i] = items[i];
    grown[count] = value;
    delete[] items;
    items = grown;
    ++count;
}

void StepSizeList::Clear() {
    delete[] items;
    items = nullptr;
    count = 0;
}

NonLinearAirspeedTape::~NonLinearAirspeedTape() { tickSteps.Clear(); }

int32_t NonLinearAirspeedTape::RowAboveBox() const { return centreY - config.readoutHeight / 2 - kBoxGap; }

int32_t NonLinearAirspeedTape::RowBelowBox() const { return centreY + config.readoutHeight / 2 + kBoxGap; }

double NonLinearAirspeedTape::CompressedOffset(double speed, double edge, double factor) const {
    const double d = std::fabs(speed - edge);
    return d == 0.0 ? 0.0 : std::sqrt(d) * factor;
}

int32_t NonLinearAirspeedTape::CompressedY(double speed) const {
    if (speed > upperEdgeSpeed)
        return upperEdgeY - RoundHalfAway(CompressedOffset(speed, upperEdgeSpeed, upperFactor));
    if (speed < lowerEdgeSpeed)
        return lowerEdgeY + RoundHalfAway(CompressedOffset(speed, lowerEdgeSpeed, lowerFactor));
    return -1;
}

int32_t NonLinearAirspeedTape::LinearY(double speed) const {
    const double step = double(config.linearZoneHeight - 1) / double(config.linearZoneKnots + 1);
    if (speed > airspeed)
        return RowAboveBox() - RoundHalfAway(step * TruncToInt(speed - airspeed));
    if (speed < airspeed)
        return RowBelowBox() + RoundHalfAway(step * TruncToInt(airspeed - speed));
    return centreY;
}

void NonLinearAirspeedTape::ComputeBand(SpeedBand& band) {
    for (Rect& r : band.rects) {
        r.left = config.tapeRect.left + kBandInset;
        r.right = config.tapeRect.right - kBandInset;
    }
    Rect& a = band.rects[0];
    Rect& b = band.rects[1];
    auto one = [&](int32_t top, int32_t bottom) {
        band.rectCount = 1;
        a.top = top;
        a.bottom = bottom;
    };
    auto two = [&](int32_t topA, int32_t bottomA, int32_t topB, int32_t bottomB) {
        band.rectCount = 2;
        a.top = topA;
        a.bottom = bottomA;
        b.top = topB;
        b.bottom = bottomB;
    };

    const double f = band.lowSpeed;
    const double t = band.highSpeed;
    const double l = lowerEdgeSpeed;
    const double u = upperEdgeSpeed;
    const double s = airspeed;

    if (f < l && t < l) {
        one(CompressedY(t), CompressedY(f));
    } else if (f < l && t > u) {
        const int32_t top = band.highSpeed >= config.maxSpeed ? config.tapeRect.top + kBandTopInset : CompressedY(t);
        two(RowBelowBox(), CompressedY(f), top, RowAboveBox());
    } else if (f > u && t > u) {
        one(CompressedY(t), CompressedY(f));
    } else if (f < l && t < s) {
        one(LinearY(t), CompressedY(f));
    } else if (f < l && t > s) {
        two(RowBelowBox(), CompressedY(f), LinearY(t), RowAboveBox());
    } else if (t > u && f > s) {
        one(CompressedY(t), LinearY(f));
    } else if (t > u && f < s) {
        two(RowBelowBox(), LinearY(f), CompressedY(t), RowAboveBox());
    } else {
        // An end at the airspeed itself, or a band inside the linear zone. An end at the
        // airspeed sits at the edge of the box on the band's side, which is where the band
        // ends a hair either side of that speed; the box and its gaps stay free of colour.
        const int32_t top = t > u ? CompressedY(t) : t == s ? RowBelowBox() : LinearY(t);
        const int32_t bottom = f < l ? CompressedY(f) : f == s ? RowAboveBox() : LinearY(f);
        if (f < s && t > s)
            two(RowBelowBox(), bottom, top, RowAboveBox());
        else if (f == s && t == s)
            band.rectCount = 0;
        else
            one(top, bottom);
    }
}

void NonLinearAirspeedTape::UpdateTrend(float acceleration) {
    const double t = double(config.trendSeconds) * acceleration;
    if (!(std::fabs(t) >= kTrendThreshold)) {  // also a NaN acceleration: no trend
        trendSpeed = airspeed;
        trendY = centreY;
        return;
    }
    trendSpeed = float(airspeed + t);
    if (airspeed + t > config.maxSpeed)
        trendSpeed = float(config.maxSpeed);
    if (trendSpeed < config.minSpeed)
        trendSpeed = float(config.minSpeed);

    // A trend speed on an edge of the linear zone ends at that edge's row.
    if (trendSpeed > lowerEdgeSpeed && trendSpeed < upperEdgeSpeed)
        trendY = LinearY(trendSpeed);
    else if (trendSpeed == upperEdgeSpeed)
        trendY = upperEdgeY;
    else if (trendSpeed == lowerEdgeSpeed)
        trendY = lowerEdgeY;
    else
        trendY = CompressedY(trendSpeed);
}

bool NonLinearAirspeedTape::OverlapsListedLabel(float distance) const {
    const float reserved = 2.0f * config.labelHalfHeight;
    for (const TickEntry& e : ticks) {
        if (e.kind == kScaleLabel && std::fabs(distance - e.zoneDistance) < reserved)
            return true;
    }
    return false;
}

void NonLinearAirspeedTape::BuildScaleLabels() {
    for (const int32_t step : tickSteps) {
        if (step <= 0)
            continue;  // a step that never advances would never end
        for (int64_t v = config.minSpeed; v <= config.maxSpeed; v += step) {
            const double speed = double(v);
            if (speed >= lowerEdgeSpeed && speed <= upperEdgeSpeed)
                continue;
            const float m = speed > upperEdgeSpeed ? float(-CompressedOffset(speed, upperEdgeSpeed, upperFactor))
                                                   : float(CompressedOffset(speed, lowerEdgeSpeed, lowerFactor));
            if (OverlapsListedLabel(m))
                continue;
            TickEntry e;
            e.kind = kScaleLabel;
            e.value = int32_t(v);
            e.y = RoundHalfAway(m) + (m > 0.0f ? lowerEdgeY : upperEdgeY);
            e.zoneDistance = m;
            FormatTickText(e.text, e.value);
            ticks.PushBack(e);
        }
    }
}

void NonLinearAirspeedTape::Update(float airspeed_, float acceleration) {
    if (!std::isfinite(airspeed_))
        return;  // keep the picture of the last valid speed
    airspeed = airspeed_;
    roundedAirspeed = RoundHalfAway(airspeed);

    upperEdgeSpeed = airspeed + float(config.linearZoneKnots) + 1.0f;
    lowerEdgeSpeed = airspeed - float(config.linearZoneKnots) - 1.0f;

    const int32_t halfBox = config.readoutHeight / 2;
    upperEdgeY = centreY - config.linearZoneHeight - halfBox;
    lowerEdgeY = centreY + halfBox + config.linearZoneHeight;
    const int32_t tapeHeight = config.tapeRect.Height();
    const double span = tapeHeight / 2 - config.scaleMargin - config.linearZoneHeight - halfBox;

    upperFactor = ZoneFactor(span, double(config.maxSpeed) - upperEdgeSpeed);
    lowerFactor = ZoneFactor(span, double(lowerEdgeSpeed) - config.minSpeed);

    ticks.Clear();

    for (SpeedBand& band : config.bands)
        ComputeBand(band);
    for (Rect& r : config.bands[2].rects)
        r.left += kThirdBandShift;

    for (SpeedMarker& marker : config.markers)
        marker.y = CompressedY(marker.speed);

    UpdateTrend(acceleration);
    BuildScaleLabels();
}
