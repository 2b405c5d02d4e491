// The session plan: balanced blocks in a seeded random order. The draws use the generator's
// raw output only, so the same seed gives the same plan with every standard library.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <tuple>

#include "experiment/Experiment.h"

namespace experiment {

namespace {

// Builds the session's trials from a seed and answers questions about one trial: its expected
// answer, its wording and its panel. MakePlan feeds one Random to one Builder, which makes trials
// kind by kind, a kind being a task, design and quantity. Practice trials come first, then blocks
// that alternate between the designs, each shuffled within itself. All draws come from one stream,
// so adding, removing or reordering a draw changes the plan that a given seed yields.
constexpr Scale kAirspeed{30, 750, 10, 10, 5};
constexpr Scale kAltitude{200, 54000, 100, 100, 400};

// Signed rates per second of the trend trials, small ones included.
constexpr std::array<double, 8> kAirspeedRates{0.5, -0.5, 1, -1, 2, -2, 4, -4};
constexpr std::array<double, 8> kAltitudeRates{5, -5, 15, -15, 30, -30, 60, -60};
// Target distances: inside the compressed tape's linear zone and far into its compressed
// zones, alternating; within the conventional tape's window.
constexpr std::array<double, 8> kCompressedAirspeedTargets{3, -120, -4, 35, 2, -15, -3, 250};
constexpr std::array<double, 8> kConventionalAirspeedTargets{8, -15, 25, -35, -8, 15, -25, 35};
constexpr std::array<double, 8> kCompressedAltitudeTargets{300, -2000, -200, 9000, 350, -600, -300, 25000};
constexpr std::array<double, 8> kConventionalAltitudeTargets{150, -250, 400, -500, -150, 250, -400, 500};
// How far a check trial's value lies from its threshold, either side.
constexpr std::array<double, 4> kAirspeedCheckOffsets{4, 12, 30, 60};
constexpr std::array<double, 4> kAltitudeCheckOffsets{60, 250, 800, 3000};
constexpr double kAirspeedThresholdStep = 50;
constexpr double kAltitudeThresholdStep = 1000;

// The standard fixes the output of std::mt19937 but not the algorithms of its distributions or of
// std::shuffle, which is why the class has its own.
class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    // 0..n-1; the bias of a modulus over 2^32 is far below what a plan can show.
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : uint32_t(engine_() % n); }
    // Divides by 2^32, so the result is at least 0 and always below 1; Draw needs that to stay
    // inside its stratum.
    double Unit() { return double(engine_()) / 4294967296.0; }
    template <class T> void Shuffle(std::vector<T>& items) {
        // Fisher-Yates from the end: the item at i - 1 is swapped with one at 0..i - 1, itself
        // included, and then stays put.
        for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Below(uint32_t(i))]);
    }

private:
    std::mt19937 engine_;
};

// Counts per task, design and quantity, which pick the stratum of the range and the entry
// of the rate, distance and offset sets, so each kind of trial spreads over them.
using Kind = std::tuple<Task, Design, Quantity>;

// Practice and main trials share these counters, so a kind already used in practice goes on from
// its next entry in the main blocks. The generator is held by reference and must outlive the
// builder.
struct Builder {
    Random& random;
    int strata;
    std::map<Kind, int> seen;
    std::map<Kind, std::vector<int>> order;

    // Returns how many trials of this kind came before. The first call also fills the kind's
    // shuffled list of strata, so it must run before Draw, which indexes that list.
    int Next(const Kind& kind) {
        auto& o = order[kind];
        if (o.empty()) {
            for (int i = 0; i < strata; ++i) o.push_back(i);
            random.Shuffle(o);
        }
        const int k = seen[kind]++;
        return k;
    }

    double Draw(const Scale& s, const Kind& kind, int k) {
        // With 96 trials there are 6 strata, each 120 kt wide for airspeed, so stratum 2 gives
        // values from 270 to 390. The modulus starts the list again when a kind has more trials
        // than strata.
        const int stratum = order[kind][size_t(k % strata)];
        const double width = (s.maximum - s.minimum) / strata;
        return std::round(s.minimum + (stratum + random.Unit()) * width);
    }

    Trial Make(Task task, Design design, Quantity quantity) {
        const Kind kind{task, design, quantity};
        const int k = Next(kind);
        const Scale& s = ScaleOf(quantity);
        Trial t;
        t.task = task;
        t.design = design;
        t.quantity = quantity;
        t.value = Draw(s, kind, k);
        const bool air = quantity == Quantity::Airspeed;
        switch (task) {
            case Task::Reading: break;
            case Task::Trend: t.rate = (air ? kAirspeedRates : kAltitudeRates)[size_t(k) % 8]; break;
            case Task::Target: {
                const auto& set = design == Design::Compressed
                                      ? (air ? kCompressedAirspeedTargets : kCompressedAltitudeTargets)
                                      : (air ? kConventionalAirspeedTargets : kConventionalAltitudeTargets);
                double d = set[size_t(k) % 8];
                const double top = air ? 780 : 55000;
                // Mirrors the distance when the mark would leave 0..top. From 740 kt a distance of
                // 250 would reach 990, above 780, so the mark goes to 490 instead.
                if (t.value + d < 0 || t.value + d > top) d = -d;
                t.target = t.value + d;
                t.targetDistance = d;
                // For airspeed the linear zone is 5 either side, so a distance of -4 lies inside
                // it and 35 in the compressed zone. The conventional design has no such zone and
                // stays false.
                t.inCompressedZone = design == Design::Compressed && std::abs(d) > s.linearHalfWidth;
                break;
            }
            case Task::Check: {
                const double step = air ? kAirspeedThresholdStep : kAltitudeThresholdStep;
                const auto& offsets = air ? kAirspeedCheckOffsets : kAltitudeCheckOffsets;
                // Two successive trials of a kind share an offset, the first above the threshold
                // and the second below: +4, -4, +12, -12 and so on for airspeed.
                const double offset = offsets[size_t(k / 2) % 4];
                // Thresholds far enough inside the range for the farthest offset either side.
                const double low = std::ceil((s.minimum + offsets.back()) / step) * step;
                // For airspeed, low is 90 rounded up to 100 and high is 690 rounded down to 650;
                // for altitude they are 4000 and 51000. std::clamp needs low to be no greater than
                // high, so keep that when changing ranges, steps or offsets.
                const double high = std::floor((s.maximum - offsets.back()) / step) * step;
                t.target = std::clamp(std::round(t.value / step) * step, low, high);
                // The drawn value only served to choose the threshold and is replaced here. The
                // offsets are not zero, so the value never equals the threshold and the answer is
                // never ambiguous.
                t.value = t.target + (k % 2 == 0 ? offset : -offset);
                break;
            }
        }
        return t;
    }
};

}  // namespace

const Scale& ScaleOf(Quantity quantity) { return quantity == Quantity::Airspeed ? kAirspeed : kAltitude; }

std::vector<Trial> MakePlan(const PlanOptions& options) {
    const int pair = 2 * kBlockLength;
    // Rounds up to a multiple of 16: 96 stays 96 and 100 becomes 112. The upper limit must itself
    // be a multiple of 16, as 960 is, or the designs could get unequal numbers of blocks.
    const int trials = std::clamp((options.trials + pair - 1) / pair * pair, pair, kMaxTrials);
    const int blocks = trials / kBlockLength;
    Random random(options.seed);
    // Half the blocks belong to each design and each block holds one trial of a kind, so blocks /
    // 2 strata let the main trials of a kind cover the whole range.
    Builder builder{random, std::max(1, blocks / 2), {}, {}};
    const Design first = random.Below(2) == 0 ? Design::Compressed : Design::Conventional;
    const Design second = first == Design::Compressed ? Design::Conventional : Design::Compressed;

    std::vector<Trial> plan;
    const Task tasks[] = {Task::Reading, Task::Trend, Task::Target, Task::Check};
    for (int i = 0; i < std::max(0, options.practice); ++i) {
        const Quantity q = i % 2 == 0 ? Quantity::Airspeed : Quantity::Altitude;
        Trial t = builder.Make(tasks[i % 4], i % 2 == 0 ? first : second, q);
        t.practice = true;
        plan.push_back(t);
    }
    for (int b = 1; b <= blocks; ++b) {
        const Design design = b % 2 == 1 ? first : second;
        std::vector<Trial> block;
        for (Task task : tasks)
            for (Quantity q : {Quantity::Airspeed, Quantity::Altitude}) block.push_back(builder.Make(task, design, q));
        random.Shuffle(block);
        for (Trial& t : block) {
            t.block = b;
            plan.push_back(t);
        }
    }
    // Numbers follow the final order, so this comes after the shuffles. With 4 practice trials the
    // first main trial is number 5.
    for (size_t i = 0; i < plan.size(); ++i) plan[i].number = int(i) + 1;
    return plan;
}

double Trial::Expected() const {
    switch (task) {
        case Task::Reading: return value;
        case Task::Target: return target;
        case Task::Trend: return rate > 0 ? 1 : -1;
        case Task::Check: return value > target ? 1 : 0;
    }
    return 0;
}

namespace {

// 18000 as "18 000".
std::string Grouped(double value) {
    const long long v = std::llround(value);
    std::string digits = std::to_string(v < 0 ? -v : v);
    // Works from the right so that an inserted space does not shift the places still to come:
    // 1234567 gets one at 4, then one at 1.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), " ");
    return (v < 0 ? "-" : "") + digits;
}

}  // namespace

std::string Trial::Question() const {
    const bool air = quantity == Quantity::Airspeed;
    switch (task) {
        case Task::Reading:
            return air ? "Type the airspeed (kt), then Enter." : "Type the altitude (ft), then Enter.";
        case Task::Target: return "Type the value at the target mark, then Enter.";
        case Task::Trend:
            return air ? "Airspeed rising or falling? Up / Down." : "Altitude rising or falling? Up / Down.";
        case Task::Check: return "Above " + Grouped(target) + (air ? " kt? Y / N." : " ft? Y / N.");
    }
    return "";
}

const char* Name(Task task) {
    switch (task) {
        case Task::Reading: return "reading";
        case Task::Trend: return "trend";
        case Task::Target: return "target";
        case Task::Check: return "check";
    }
    return "";
}

const char* Name(Design design) { return design == Design::Compressed ? "compressed" : "conventional"; }
const char* Name(Quantity quantity) { return quantity == Quantity::Airspeed ? "airspeed" : "altitude"; }

int PanelOf(Design design, Quantity quantity) {
    const int column = quantity == Quantity::Airspeed ? 0 : 2;
    return column + (design == Design::Compressed ? 0 : 1);
}

}  // namespace experiment
