// The plan: reproducible from its seed, balanced across designs, quantities and tasks.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "experiment/Experiment.h"

namespace {

using namespace experiment;

// Doubles are compared without a tolerance, since the same seed must give exactly the same
// numbers.
bool Same(const Trial& a, const Trial& b) {
    return a.number == b.number && a.block == b.block && a.practice == b.practice && a.task == b.task &&
           a.design == b.design && a.quantity == b.quantity && a.value == b.value && a.target == b.target &&
           a.rate == b.rate && a.inCompressedZone == b.inCompressedZone;
}

TEST(Plan, SameSeedGivesTheSamePlanAndAnotherSeedAnother) {
    const auto a = MakePlan({7, 96, 4});
    const auto b = MakePlan({7, 96, 4});
    const auto c = MakePlan({8, 96, 4});
    // Stops the test here if the sizes differ, because the loop below indexes b by a's size.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(Same(a[i], b[i])) << "trial " << i + 1;
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += Same(a[i], c[i]) ? 0 : 1;
    // The plans have 96 + 4 = 100 trials. Some may agree by chance under two seeds, so the test
    // asks for more than 48 differences and not for 100.
    EXPECT_GT(differ, 48);
}

// The first trials of seed 1, pinned: a plan drawn differently (another standard library's
// distributions, say) would give the browser and the desktop different sessions.
TEST(Plan, SeedOneStartsAsPinned) {
    // No practice trials, so the pinned rows are compared with the first trials of block 1
    // onwards.
    const auto plan = MakePlan({1, 16, 0});
    ASSERT_EQ(plan.size(), 16u);
    const struct { Task task; Design design; Quantity quantity; double value, target, rate; } pinned[] = {
        {Task::Trend, Design::Conventional, Quantity::Airspeed, 701, 0, 0.5},
        {Task::Check, Design::Conventional, Quantity::Altitude, 8060, 8000, 0},
        {Task::Check, Design::Conventional, Quantity::Airspeed, 654, 650, 0},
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

// The parameter is the plan's seed: the balance has to come from how the plan is built, not from a
// lucky draw.
class PlanBalance : public testing::TestWithParam<uint32_t> {};

TEST_P(PlanBalance, EachBlockHoldsEveryTaskAndQuantityOnceInOneDesignAlternating) {
    const auto plan = MakePlan({uint32_t(GetParam()), 96, 4});
    std::map<int, std::set<std::pair<Task, Quantity>>> kinds;
    std::map<int, std::set<Design>> designs;
    std::map<std::tuple<Task, Design, Quantity>, int> counts;
    int practice = 0;
    for (const Trial& t : plan) {
        if (t.practice) {
            ++practice;
            EXPECT_EQ(t.block, 0);
            // Practice trials belong to block 0 and would upset the counts per block and per kind.
            continue;
        }
        kinds[t.block].insert({t.task, t.quantity});
        designs[t.block].insert(t.design);
        ++counts[{t.task, t.design, t.quantity}];
        const Scale& s = ScaleOf(t.quantity);
        // A value may lie up to 100 beyond either end of its scale, for both quantities.
        EXPECT_GE(t.value, s.minimum - 100) << t.number;
        EXPECT_LE(t.value, s.maximum + 100) << t.number;
    }
    EXPECT_EQ(practice, 4);
    // A block is 4 tasks x 2 quantities = 8 trials, so 96 trials make 12 blocks. With 8 different
    // kinds in each of the 12, no kind can occur twice in a block.
    ASSERT_EQ(kinds.size(), 12u);
    for (const auto& [block, set] : kinds) EXPECT_EQ(set.size(), 8u) << "block " << block;
    for (const auto& [block, set] : designs) {
        ASSERT_EQ(set.size(), 1u) << "block " << block;
        // Blocks count from 1, so the first has none before it. Looking up block 0 would add an
        // empty set to the map, and its begin() could not be dereferenced.
        if (block > 1) {
            EXPECT_NE(*set.begin(), *designs[block - 1].begin()) << "block " << block;
        }
    }
    // 4 tasks x 2 designs x 2 quantities = 16 kinds, and 96 / 16 = 6 trials of each.
    EXPECT_EQ(counts.size(), 16u);
    for (const auto& [kind, n] : counts) EXPECT_EQ(n, 6);
}

TEST_P(PlanBalance, ValuesSpreadOverTheRangeAndTrendsBothWays) {
    const auto plan = MakePlan({uint32_t(GetParam()), 96, 0});
    for (Quantity q : {Quantity::Airspeed, Quantity::Altitude}) {
        const Scale& s = ScaleOf(q);
        // On a scale from 0 to 900, for example, low would mean under 300 and high over 600.
        const double third = (s.maximum - s.minimum) / 3;
        int low = 0, high = 0, rising = 0, falling = 0;
        for (const Trial& t : plan) {
            if (t.quantity != q || t.task != Task::Reading) continue;
            low += t.value < s.minimum + third ? 1 : 0;
            high += t.value > s.maximum - third ? 1 : 0;
        }
        for (const Trial& t : plan) {
            if (t.quantity != q || t.task != Task::Trend) continue;
            rising += t.rate > 0 ? 1 : 0;
            falling += t.rate < 0 ? 1 : 0;
        }
        // Each quantity has 12 Reading trials, 6 in each design, so at least a quarter of them
        // must fall in each outer third.
        EXPECT_GE(low, 3) << Name(q);
        EXPECT_GE(high, 3) << Name(q);
        EXPECT_EQ(rising, falling) << Name(q);
    }
}

TEST_P(PlanBalance, TargetsLieInsideAndFarOutOnTheCompressedTapesAndInTheWindowBelow) {
    const auto plan = MakePlan({uint32_t(GetParam()), 96, 0});
    int inside = 0, compressed = 0;
    for (const Trial& t : plan) {
        if (t.task != Task::Target) continue;
        const Scale& s = ScaleOf(t.quantity);
        EXPECT_EQ(t.target - t.value, t.targetDistance);
        EXPECT_GE(t.target, 0);
        if (t.design == Design::Conventional) {
            EXPECT_FALSE(t.inCompressedZone);
            // The conventional tape has no compressed zone to show a distant target in, so the
            // distance is limited to 35 for airspeed and 500 for altitude, in either direction.
            EXPECT_LE(std::abs(t.targetDistance), t.quantity == Quantity::Airspeed ? 35 : 500);
        } else {
            // The comparison is strict: a target exactly linearHalfWidth away still counts as
            // inside the linear part.
            EXPECT_EQ(t.inCompressedZone, std::abs(t.targetDistance) > s.linearHalfWidth);
            (t.inCompressedZone ? compressed : inside) += 1;
        }
        EXPECT_NE(t.targetDistance, 0);
    }
    // 24 Target trials less the 12 conventional ones leave 12 to divide between the two zones, at
    // least 4 in each.
    EXPECT_GE(inside, 4);
    EXPECT_GE(compressed, 4);
}

// 4000000000 does not fit a signed 32-bit integer, so it shows that the seed stays unsigned all
// the way.
INSTANTIATE_TEST_SUITE_P(Seeds, PlanBalance, testing::Values(1u, 2u, 12345u, 4000000000u),
                         [](const auto& info) { return "seed_" + std::to_string(info.param); });

TEST(Plan, TrialCountRoundsUpToWholePairsOfBlocks) {
    // Two blocks of 8, one for each design, make 16, the smallest balanced plan. 17 therefore
    // needs 32, and a huge request stops at kMaxTrials.
    const struct { int asked, planned; } cases[] = {{1, 16}, {16, 16}, {17, 32}, {96, 96}, {100000, kMaxTrials}};
    for (const auto& c : cases) EXPECT_EQ(int(MakePlan({1, c.asked, 0}).size()), c.planned) << c.asked;
}

TEST(Plan, CheckQuestionsAreAnsweredBothWays) {
    const auto plan = MakePlan({3, 96, 0});
    int yes = 0, no = 0;
    for (const Trial& t : plan) {
        if (t.task != Task::Check) continue;
        (t.Expected() > 0 ? yes : no) += 1;
        EXPECT_NE(t.Question().find("Above"), std::string::npos);
    }
    // An equal split means that always giving the same answer scores no better than chance.
    EXPECT_EQ(yes, no);
}

}  // namespace
