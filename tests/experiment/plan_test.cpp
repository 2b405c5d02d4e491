// The plan: reproducible from its seed; the same stimuli once in each design, in other
// orders; the designs in A-B-B-A blocks; far targets apart; practice drawn on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "experiment/Experiment.h"

namespace {

using namespace experiment;

using Stimulus = std::tuple<Task, Quantity, double, double, double, double>;
// Leaves out block, practice and design, so that one stimulus shown in both designs compares
// equal; the tuple also supplies the ordering that the sort in PlanBalance needs.
Stimulus StimulusOf(const Trial& t) { return {t.task, t.quantity, t.value, t.target, t.rate, t.threshold}; }

// The zone flag is compared here and not in StimulusOf because it depends on the design: the same
// target may lie in the compressed zone of one tape and never does on the conventional one.
bool Same(const Trial& a, const Trial& b) {
    return a.block == b.block && a.practice == b.practice && a.design == b.design &&
           StimulusOf(a) == StimulusOf(b) && a.inCompressedZone == b.inCompressedZone;
}

PlanOptions Options(uint32_t seed, int trials, int practice = 6, Design first = Design::Compressed) {
    PlanOptions o;
    o.seed = seed;
    o.trials = trials;
    o.practice = practice;
    o.first = first;
    return o;
}

// Far targets appear in the compressed design alone, and practice lies outside the blocks, so
// either would upset a comparison between the designs.
bool Comparison(const Trial& t) { return !t.practice && t.task != Task::FarTarget; }

TEST(Plan, SameSeedGivesTheSamePlanAndAnotherSeedAnother) {
    const auto a = MakePlan(Options(7, 80));
    const auto b = MakePlan(Options(7, 80));
    const auto c = MakePlan(Options(8, 80));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(Same(a[i], b[i])) << "trial " << i + 1;
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += Same(a[i], c[i]) ? 0 : 1;
    // Of the 86 positions (80 trials and 6 practice) more than 40 must differ; some may match by
    // chance, so not all are required to.
    EXPECT_GT(differ, 40);
}

// The first trials of seed 1, pinned: a plan drawn differently (another standard library's
// distributions, say) would give the browser and the desktop different sessions.
TEST(Plan, SeedOneStartsAsPinned) {
    // No practice, so index 0 is the first counted trial; the default of six would shift the
    // pinned rows.
    const auto plan = MakePlan(Options(1, 40, 0));
    ASSERT_EQ(plan.size(), 40u);
    const struct { Task task; Design design; Quantity quantity; double value, target, rate; } pinned[] = {
        {Task::Check, Design::Compressed, Quantity::Airspeed, 654, 0, 0},
        {Task::Trend, Design::Compressed, Quantity::Airspeed, 530, 0, 0.5},
        {Task::Reading, Design::Compressed, Quantity::Airspeed, 389, 0, 0},
    };
    for (size_t i = 0; i < std::size(pinned); ++i) {
        const Trial& t = plan[i];
        EXPECT_EQ(t.task, pinned[i].task) << i;
        EXPECT_EQ(t.design, pinned[i].design) << i;
        EXPECT_EQ(t.quantity, pinned[i].quantity) << i;
        EXPECT_EQ(t.value, pinned[i].value) << i;
        EXPECT_EQ(t.target, pinned[i].target) << i;
        EXPECT_EQ(t.rate, pinned[i].rate) << i;
    }
}

struct Length {
    uint32_t seed;
    int trials;
    Design first;
};

// Runs each balance rule on every plan length listed in the instantiation below. Plan() draws the
// plan anew at each call and relies on the same seed giving the same trials.
class PlanBalance : public testing::TestWithParam<Length> {
protected:
    std::vector<Trial> Plan() const { return MakePlan(Options(GetParam().seed, GetParam().trials, 6, GetParam().first)); }
    // Rounds up as the plan does: with a unit of 40, 96 trials give (96 + 39) / 40 = 3 units,
    // hence 120 trials.
    int Units() const { return (GetParam().trials + kPlanUnit - 1) / kPlanUnit; }
};

TEST_P(PlanBalance, EachDesignShowsEveryComparisonStimulusOnceInAnotherOrder) {
    std::map<Design, std::vector<Stimulus>> shown;
    for (const Trial& t : Plan())
        if (Comparison(t)) shown[t.design].push_back(StimulusOf(t));
    auto compressed = shown[Design::Compressed];
    auto conventional = shown[Design::Conventional];
    // Each design has two of the four blocks, and a block holds every kind once per unit.
    ASSERT_EQ(compressed.size(), size_t(2 * kComparisonKinds * Units()));
    // Must come before the sorts, while the vectors still hold the order of showing.
    EXPECT_NE(compressed, conventional) << "the same order in both designs";
    // Once sorted, equality compares the contents with their repeats: a stimulus missing from one
    // design, or shown twice in it, fails.
    std::sort(compressed.begin(), compressed.end());
    std::sort(conventional.begin(), conventional.end());
    EXPECT_EQ(compressed, conventional);
}

TEST_P(PlanBalance, PracticeTakesNothingFromTheTrials) {
    const auto with = Plan();
    const auto without = MakePlan(Options(GetParam().seed, GetParam().trials, 0, GetParam().first));
    ASSERT_EQ(with.size(), without.size() + 6);
    // The six practice trials come first, so trial i of the plan without them is at i + 6. Drawing
    // practice from the same random sequence as the trials would change what follows and fail
    // here.
    for (size_t i = 0; i < without.size(); ++i) EXPECT_TRUE(Same(with[i + 6], without[i])) << "trial " << i + 1;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(with[i].practice);
        EXPECT_EQ(with[i].block, 0);
    }
}

TEST_P(PlanBalance, BlocksRunABBAThenTheFarTargetsOnTheCompressedTapes) {
    const DesignOrder order = OrderStartingWith(GetParam().first);
    std::map<int, std::map<std::pair<Task, Quantity>, int>> kinds;
    int far = 0;
    for (const Trial& t : Plan()) {
        if (t.practice) continue;
        if (t.task == Task::FarTarget) {
            ++far;
            // Far targets follow the four comparison blocks as a fifth, which has no entry in the
            // design order; hence the continue before the order is indexed.
            EXPECT_EQ(t.block, 5);
            EXPECT_EQ(t.design, Design::Compressed);
            EXPECT_TRUE(t.inCompressedZone) << t.number;
            continue;
        }
        // Asserted, not expected, because block - 1 indexes the four-entry order below.
        ASSERT_GE(t.block, 1);
        ASSERT_LE(t.block, 4);
        EXPECT_EQ(t.design, order[size_t(t.block - 1)]) << t.number;
        ++kinds[t.block][{t.task, t.quantity}];
    }
    EXPECT_EQ(far, 4 * Units());
    ASSERT_EQ(kinds.size(), 4u);
    for (const auto& [block, counts] : kinds) {
        EXPECT_EQ(counts.size(), size_t(kComparisonKinds)) << "block " << block;
        for (const auto& [kind, n] : counts) EXPECT_EQ(n, Units()) << "block " << block;
    }
}

// Rates, distances and offsets: every size once in the first four items of a kind, half of
// either sign, the same in both designs.
TEST_P(PlanBalance, RatesDistancesAndAnswersAreBalancedInEachDesign) {
    // Each design is checked alone, so a surplus of one sign in one design cannot be hidden by the
    // opposite surplus in the other.
    for (Design d : {Design::Compressed, Design::Conventional}) {
        std::map<Quantity, std::set<double>> rateSizes;
        std::map<std::pair<Task, Quantity>, int> yes, no, up, down;
        for (const Trial& t : Plan()) {
            if (!Comparison(t) || t.design != d) continue;
            const auto kind = std::make_pair(t.task, t.quantity);
            if (t.task == Task::Trend) {
                rateSizes[t.quantity].insert(std::abs(t.rate));
                (t.rate > 0 ? up : down)[kind] += 1;
            }
            if (t.task == Task::Check || t.task == Task::Band) (t.Expected() > 0 ? yes : no)[kind] += 1;
        }
        // A design shows each trend kind twice per unit, once in each of its two blocks. One unit
        // can therefore hold only 2 of the sizes; from two units on all 4 must appear.
        const size_t sizes = std::min(4, 2 * Units());
        EXPECT_EQ(rateSizes[Quantity::Airspeed].size(), sizes) << Name(d);
        EXPECT_EQ(rateSizes[Quantity::Altitude].size(), sizes) << Name(d);
        // The maps are compared whole, so each kind must have equal counts. A kind that only ever
        // rises has no entry in the other map and fails too.
        EXPECT_EQ(up, down) << Name(d);
        EXPECT_EQ(yes, no) << Name(d);
    }
}

TEST_P(PlanBalance, ComparisonMarksLieInTheWindowBothTapesShowAndFarOnesBeyondIt) {
    int inside = 0, beyond = 0;
    for (const Trial& t : Plan()) {
        if (!t.Marked()) continue;
        const bool air = t.quantity == Quantity::Airspeed;
        EXPECT_EQ(t.target - t.value, t.targetDistance);
        EXPECT_GE(t.target, 0);
        EXPECT_NE(t.targetDistance, 0);
        if (t.task == Task::Target) {
            // Practice marks must keep to this window as well, though they are not counted below.
            EXPECT_LE(std::abs(t.targetDistance), air ? 30 : 500) << t.number;
            // Counted in the compressed design only: the conventional one repeats the same targets
            // and has no compressed zone.
            if (t.design == Design::Compressed && !t.practice) (t.inCompressedZone ? beyond : inside) += 1;
            if (t.design == Design::Conventional) {
                EXPECT_FALSE(t.inCompressedZone);
            }
        } else {
            EXPECT_GT(std::abs(t.targetDistance), air ? 30 : 500) << t.number;
        }
    }
    // The product is taken first, so the bound is exactly Units(): one target inside the
    // uncompressed part and one beyond it for each unit.
    EXPECT_GE(inside, 2 * Units() / 2);
    EXPECT_GE(beyond, 2 * Units() / 2);
}

TEST_P(PlanBalance, ValuesSpreadOverTheRange) {
    for (Quantity q : {Quantity::Airspeed, Quantity::Altitude}) {
        const Scale& s = ScaleOf(q);
        const double third = (s.maximum - s.minimum) / 3;
        int low = 0, high = 0;
        for (const Trial& t : Plan()) {
            // One design is enough, since both show the same stimuli.
            if (t.quantity != q || t.task != Task::Reading || t.practice || t.design != Design::Compressed) continue;
            low += t.value < s.minimum + third ? 1 : 0;
            high += t.value > s.maximum - third ? 1 : 0;
        }
        // With 80 trials there are 2 units and so 4 readings of the quantity, of which at least
        // one must fall in each outer third. The halving truncates, so a single unit gives a bound
        // of 0.
        EXPECT_GE(low, Units() / 2) << Name(q);
        EXPECT_GE(high, Units() / 2) << Name(q);
    }
}

// These lengths make 1, 2, 2, 5 and 24 units, with either design first; the seed of 4000000000
// does not fit a signed 32-bit integer.
INSTANTIATE_TEST_SUITE_P(Lengths, PlanBalance,
                         testing::Values(Length{1, 40, Design::Compressed}, Length{2, 80, Design::Conventional},
                                         Length{12345, 80, Design::Compressed},
                                         Length{4000000000u, 200, Design::Conventional},
                                         Length{42, 960, Design::Compressed}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique; the seeds all differ, which keeps them so.
                             return "seed_" + std::to_string(info.param.seed) + "_trials_" +
                                    std::to_string(info.param.trials) + "_" + Name(info.param.first) + "_first";
                         });

TEST(Plan, TrialCountRoundsUpToWholeUnits) {
    // Even one trial asked for gives a full unit, 41 spills into a second, and a huge request
    // stops at kMaxTrials.
    const struct { int asked, planned; } cases[] = {
        {1, 40}, {40, 40}, {41, 80}, {96, 120}, {100000, kMaxTrials}};
    for (const auto& c : cases) EXPECT_EQ(int(MakePlan(Options(1, c.asked, 0)).size()), c.planned) << c.asked;
}

TEST(Plan, DesignOrderIsABBA) {
    EXPECT_EQ(OrderText(OrderStartingWith(Design::Compressed)), "compressed,conventional,conventional,compressed");
    EXPECT_EQ(OrderText(OrderStartingWith(Design::Conventional)), "conventional,compressed,compressed,conventional");
    EXPECT_EQ(FirstDesignOf(1), Design::Compressed);
    EXPECT_EQ(FirstDesignOf(2), Design::Conventional);
}

TEST(Plan, BandQuestionsAskAboutTheGreenBand) {
    PlanOptions o = Options(3, 80);
    o.bandLow = 120;
    o.bandHigh = 500;
    int checked = 0;
    for (const Trial& t : MakePlan(o)) {
        if (t.task != Task::Band) continue;
        EXPECT_EQ(t.quantity, Quantity::Airspeed);
        // The threshold is one of the band's two edges, yet the answer depends on both: at 600
        // with a threshold of 120 it is still no.
        EXPECT_TRUE(t.threshold == 120 || t.threshold == 500);
        // Both edges belong to the band, so 120 and 500 themselves count as yes.
        EXPECT_EQ(t.Expected() > 0, t.value >= 120 && t.value <= 500) << t.value;
        EXPECT_EQ(t.Question(), "Airspeed in the green band? Y / N.");
        ++checked;
    }
    // Without this the test would pass on a plan that asks no band question.
    EXPECT_GT(checked, 0);
}

}  // namespace
