// The session plan: one list of stimuli shown once in each design, in blocks whose order the
// design order gives, each block in a seeded random order. The draws use the generator's raw
// output only, so the same seed gives the same plan with every standard library.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>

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

// Each set is ordered so that its first four entries already hold every size once, half of
// them of either sign: a short session is as balanced as a long one.
// Signed rates per second of the trend trials.
constexpr std::array<double, 8> kAirspeedRates{0.5, -1, 2, -4, -0.5, 1, -2, 4};
constexpr std::array<double, 8> kAltitudeRates{5, -15, 30, -60, -5, 15, -30, 60};
// Target distances both designs show: within the conventional tapes' window, inside and
// beyond the compressed tapes' linear zone.
constexpr std::array<double, 8> kAirspeedTargets{3, -10, 20, -30, -3, 10, -20, 30};
constexpr std::array<double, 8> kAltitudeTargets{200, -300, 450, -500, -200, 300, -450, 500};
// Far targets, which only the compressed tapes show.
constexpr std::array<double, 8> kAirspeedFarTargets{-60, 120, -250, 40, 60, -120, 250, -40};
constexpr std::array<double, 8> kAltitudeFarTargets{1500, -2500, 6000, -9000, -1500, 2500, -6000, 9000};
// How far a check or band trial's value lies from its threshold or band edge.
constexpr std::array<double, 4> kAirspeedCheckOffsets{4, 12, 30, 60};
constexpr std::array<double, 4> kAltitudeCheckOffsets{60, 250, 800, 3000};
constexpr double kAirspeedThresholdStep = 50;
constexpr double kAltitudeThresholdStep = 1000;
constexpr int kBlocks = 4;
constexpr uint32_t kPracticeStream = 0x9E3779B9u;  // practice draws from a generator of its own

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

struct Kind {
    Task task;
    Quantity quantity;
};
constexpr Kind kComparison[kComparisonKinds] = {
    {Task::Reading, Quantity::Airspeed}, {Task::Reading, Quantity::Altitude}, {Task::Target, Quantity::Airspeed},
    {Task::Target, Quantity::Altitude},  {Task::Trend, Quantity::Airspeed},   {Task::Trend, Quantity::Altitude},
    {Task::Check, Quantity::Airspeed},   {Task::Check, Quantity::Altitude},   {Task::Band, Quantity::Airspeed},
};

// The stimulus of a task's i-th item, its value drawn before; the design is set by the caller.
class ItemMaker {
public:
    explicit ItemMaker(const PlanOptions& options) : options_(options) {}

    Trial Make(Task task, Quantity quantity, int i, double value) const {
        const bool air = quantity == Quantity::Airspeed;
        Trial t;
        t.task = task;
        t.quantity = quantity;
        t.value = value;
        const size_t k = size_t(i);
        switch (task) {
            case Task::Reading: break;
            case Task::Trend: t.rate = (air ? kAirspeedRates : kAltitudeRates)[k % 8]; break;
            case Task::Target: Place(t, (air ? kAirspeedTargets : kAltitudeTargets)[k % 8]); break;
            case Task::FarTarget: Place(t, (air ? kAirspeedFarTargets : kAltitudeFarTargets)[k % 8]); break;
            case Task::Check: {
                const Scale& s = ScaleOf(quantity);
                const double step = air ? kAirspeedThresholdStep : kAltitudeThresholdStep;
                const auto& offsets = air ? kAirspeedCheckOffsets : kAltitudeCheckOffsets;
                const double offset = offsets[k % 4];
                // Thresholds far enough inside the range for the farthest offset either side.
                const double low = std::ceil((s.minimum + offsets.back()) / step) * step;
                const double high = std::floor((s.maximum - offsets.back()) / step) * step;
                t.threshold = std::clamp(std::round(value / step) * step, low, high);
                t.value = t.threshold + ((k + k / 4) % 2 == 0 ? offset : -offset);
                break;
            }
            case Task::Band: {
                t.bandLow = options_.bandLow;
                t.bandHigh = options_.bandHigh;
                const double offset = kAirspeedCheckOffsets[k % 4];
                const bool high = k % 2 == 1;
                const bool inside = (k / 2 + k) % 2 == 0;
                t.threshold = high ? t.bandHigh : t.bandLow;
                t.value = t.threshold + (high == inside ? -offset : offset);
                break;
            }
        }
        return t;
    }

private:
    bool Shown(const Trial& t, double target) const {
        if (target < 0) return false;
        if (!options_.onTape) return true;
        const bool both = t.task == Task::Target;
        return options_.onTape(Design::Compressed, t.quantity, t.value, target) &&
               (!both || options_.onTape(Design::Conventional, t.quantity, t.value, target));
    }
    // The distance, or the first of its mirror and halves whose mark the tapes show.
    void Place(Trial& t, double distance) const {
        for (int halvings = 0; halvings < 8; ++halvings, distance = std::round(distance / 2)) {
            if (Shown(t, t.value + distance)) break;
            if (Shown(t, t.value - distance)) {
                distance = -distance;
                break;
            }
        }
        t.targetDistance = distance;
        t.target = t.value + distance;
    }
    const PlanOptions& options_;
};

// Values spread over the range: one from each of n equal strata, in a random order.
std::vector<double> StratifiedValues(Random& random, Quantity quantity, int n) {
    const Scale& s = ScaleOf(quantity);
    std::vector<int> strata;
    for (int i = 0; i < n; ++i) strata.push_back(i);
    random.Shuffle(strata);
    const double width = (s.maximum - s.minimum) / n;
    std::vector<double> values;
    for (int stratum : strata) values.push_back(std::round(s.minimum + (stratum + random.Unit()) * width));
    return values;
}

void SetDesign(Trial& t, Design design) {
    t.design = design;
    t.inCompressedZone = t.Marked() && design == Design::Compressed &&
                         std::abs(t.targetDistance) > ScaleOf(t.quantity).linearHalfWidth;
}

// Practice: every tape and task in turn, the designs alternating from the first.
std::vector<Trial> PracticeTrials(const PlanOptions& options, const ItemMaker& maker) {
    Random random(options.seed ^ kPracticeStream);
    const Task tasks[] = {Task::Reading, Task::Target, Task::Trend, Task::Check, Task::Band};
    const Design second = options.first == Design::Compressed ? Design::Conventional : Design::Compressed;
    std::vector<Trial> trials;
    for (int i = 0; i < std::max(0, options.practice); ++i) {
        const Task task = tasks[i % 5];
        const Quantity q = task == Task::Band || (i / 2) % 2 == 0 ? Quantity::Airspeed : Quantity::Altitude;
        const Scale& s = ScaleOf(q);
        Trial t = maker.Make(task, q, i, std::round(s.minimum + random.Unit() * (s.maximum - s.minimum)));
        SetDesign(t, i % 2 == 0 ? options.first : second);
        t.practice = true;
        trials.push_back(t);
    }
    return trials;
}

}  // namespace

const Scale& ScaleOf(Quantity quantity) { return quantity == Quantity::Airspeed ? kAirspeed : kAltitude; }

DesignOrder OrderStartingWith(Design first) {
    const Design second = first == Design::Compressed ? Design::Conventional : Design::Compressed;
    return {first, second, second, first};
}

Design FirstDesignOf(int participantNumber) {
    return participantNumber % 2 == 1 ? Design::Compressed : Design::Conventional;
}

std::string OrderText(const DesignOrder& order) {
    std::string text;
    for (Design d : order) text += std::string(text.empty() ? "" : ",") + Name(d);
    return text;
}

std::vector<Trial> MakePlan(const PlanOptions& options) {
    const int units = std::clamp((options.trials + kPlanUnit - 1) / kPlanUnit, 1, kMaxTrials / kPlanUnit);
    const int items = 2 * units;  // of each kind, each shown once in either design
    Random random(options.seed);
    const ItemMaker maker(options);
    const DesignOrder order = OrderStartingWith(options.first);

    std::vector<Trial> plan = PracticeTrials(options, maker);
    // kind by kind, its items: the first half in blocks 1 and 2, the second in 3 and 4
    std::vector<std::vector<Trial>> lists;
    for (const Kind& kind : kComparison) {
        const std::vector<double> values = StratifiedValues(random, kind.quantity, items);
        std::vector<Trial> list;
        for (int i = 0; i < items; ++i) list.push_back(maker.Make(kind.task, kind.quantity, i, values[size_t(i)]));
        lists.push_back(list);
    }
    for (int b = 1; b <= kBlocks; ++b) {
        const int half = b <= 2 ? 0 : 1;
        std::vector<Trial> block;
        for (const auto& list : lists)
            for (int i = half * units; i < (half + 1) * units; ++i) block.push_back(list[size_t(i)]);
        for (Trial& t : block) {
            SetDesign(t, order[size_t(b - 1)]);
            t.block = b;
        }
        random.Shuffle(block);
        plan.insert(plan.end(), block.begin(), block.end());
    }
    std::vector<Trial> far;
    for (Quantity q : {Quantity::Airspeed, Quantity::Altitude}) {
        const std::vector<double> values = StratifiedValues(random, q, items);
        for (int i = 0; i < items; ++i) far.push_back(maker.Make(Task::FarTarget, q, i, values[size_t(i)]));
    }
    for (Trial& t : far) {
        SetDesign(t, Design::Compressed);
        t.block = kBlocks + 1;
    }
    random.Shuffle(far);
    plan.insert(plan.end(), far.begin(), far.end());
    for (size_t i = 0; i < plan.size(); ++i) plan[i].number = int(i) + 1;
    return plan;
}

double Trial::Expected() const {
    switch (task) {
        case Task::Reading: return value;
        case Task::Target:
        case Task::FarTarget: return target;
        case Task::Trend: return rate > 0 ? 1 : -1;
        case Task::Check: return value > threshold ? 1 : 0;
        case Task::Band: return value >= bandLow && value <= bandHigh ? 1 : 0;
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
        case Task::Target:
        case Task::FarTarget: return "Type the value at the target mark, then Enter.";
        case Task::Trend:
            return air ? "Airspeed rising or falling? Up/Down." : "Altitude rising or falling? Up/Down.";
        case Task::Check: return "Above " + Grouped(threshold) + (air ? " kt? Y / N." : " ft? Y / N.");
        case Task::Band: return "Airspeed in the green band? Y / N.";
    }
    return "";
}

const char* Name(Task task) {
    switch (task) {
        case Task::Reading: return "reading";
        case Task::Trend: return "trend";
        case Task::Target: return "target";
        case Task::Check: return "check";
        case Task::Band: return "band";
        case Task::FarTarget: return "far_target";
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
