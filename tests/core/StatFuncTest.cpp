/*
 * Checks the weighted draw of StatFunc and the bounded value EntityStat. Candidates enter through
 * AddResult; TestStat draws one by its working weight, which may drift with elapsed time or with
 * the number of draws since the candidate was last chosen. Random source and clock are passed in
 * as functions, so a test can seed the draw, pin it at 1 or move time by hand. The EntityStat test
 * stands apart and takes one object through clamping and flooring before it turns to addition and
 * random values.
 */
#include "core/StatFunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "core/EntityStat.h"

namespace {

using Zv::StatFunc;
using Zv::StatResult;
using Result = std::shared_ptr<StatResult<int>>;

Result Make(int value, float weight, bool invalid = false) {
    auto r = std::make_shared<StatResult<int>>();
    // The same weight serves as start and end, with both drift windows at zero, so this candidate
    // does not drift.
    r->Set(value, weight, weight, 0, 0, 0, 0);
    r->m_bInvalidResult = invalid;
    return r;
}

// A clock the test moves by hand, in 100-ns ticks.
struct FakeClock {
    int64_t now = 1'000'000'000;
    StatFunc<int>::Clock Fn() {
        // The function keeps a pointer to this clock, so the clock has to outlive the StatFunc;
        // the tests declare it first.
        return [this] { return now; };
    }
    // One second is 10,000,000 ticks, so 1.25 gives 12,500,000. The cast drops any fraction of a
    // tick.
    void AdvanceSeconds(double s) { now += static_cast<int64_t>(s * 1e7); }
};

TEST(StatFuncTest, PlainDrawsFollowTheWeightsAndSkipExcludedOnes) {
    engine::RandomStream random(7);
    StatFunc<int> stat([&] { return random.Unit(); });
    stat.AddResult(Make(1, 1));
    stat.AddResult(Make(2, 3));
    stat.AddResult(Make(3, 100, /*invalid=*/true));
    stat.AddResult(Make(4, 0));
    std::map<int, int> counts;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) ++counts[stat.TestStat()->m_value];
    // The drawable weights are 1 and 3 with a sum of 4, hence 1/4 and 3/4. The excluded weight of
    // 100 would swamp both if it entered the sum.
    EXPECT_NEAR(counts[1] / double(draws), 0.25, 0.02);
    EXPECT_NEAR(counts[2] / double(draws), 0.75, 0.02);
    EXPECT_EQ(counts[3], 0);
    EXPECT_EQ(counts[4], 0);
}

TEST(StatFuncTest, NothingDrawableGivesNoneInsteadOfAnExcludedLastCandidate) {
    struct Case {
        const char* what;
        Zv::STAT_TYPE type;
        std::vector<std::pair<float, bool>> candidates;  // weight, invalid
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"no candidates", Zv::STAT_NORMAL, {}},
        {"all weights zero", Zv::STAT_NORMAL, {{0, false}, {0, false}}},
        {"last one excluded", Zv::STAT_NORMAL, {{0, false}, {5, true}}},
        {"negative and non-finite", Zv::STAT_NORMAL, {{-2, false}, {nan, false}, {inf, false}}},
        {"combo mode, last one excluded", Zv::STAT_COMBO, {{0, false}, {5, true}}},
    };
    for (const Case& c : cases) {
        StatFunc<int> stat;
        stat.SetType(c.type);
        int v = 0;
        for (auto [w, invalid] : c.candidates) stat.AddResult(Make(v++, w, invalid));
        for (int i = 0; i < 50; ++i) EXPECT_EQ(stat.TestStat(), nullptr) << c.what;
    }
}

TEST(StatFuncTest, DrawAtTheTopEndFallsToTheLastPositiveValidCandidate) {
    // With the draw at 1, float rounding of total - w1 - w2 ... often leaves r a hair above 0
    // after the walk; the draw must still land on a candidate that can be chosen.
    engine::RandomStream pick(3);
    for (Zv::STAT_TYPE type : {Zv::STAT_NORMAL, Zv::STAT_COMBO}) {
        for (int set = 0; set < 200; ++set) {
            // The draw starts at the full total. Index 4 is the last candidate that may be chosen;
            // a zero weight and an excluded one stand behind it, so a plain fallback to the last
            // entry would give 98.
            StatFunc<int> stat([] { return 1.0f; });
            stat.SetType(type);
            for (int i = 0; i < 5; ++i) stat.AddResult(Make(i, pick.Range(0.01f, 3.0f)));
            stat.AddResult(Make(99, 0));
            stat.AddResult(Make(98, 4, /*invalid=*/true));
            auto chosen = stat.TestStat();
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->m_value, 4) << "type " << type << ", set " << set;
        }
    }
}

TEST(StatFuncTest, TimeDriftUsesTenthsOfASecondOnTheInjectedClock) {
    struct Case {
        Zv::STAT_FUNC func;
        double secondsAgo;
        float expected;
    };
    // The window is 0 to 50 tenths and the weight goes from 0 to 1. For the smooth curve at 1.25
    // s, t = 12.5 / 50 = 0.25 and 3*t*t - 2*t*t*t = 0.1875 - 0.03125 = 0.15625. The sine and
    // cosine curves take t times a quarter turn, so 2.5 s means t = 0.5 and 45 degrees.
    const Case cases[] = {
        {Zv::FUNC_LINEAR, 2.5, 0.5f},   // 25 tenths of 0..50
        {Zv::FUNC_LINEAR, 0, 0.0f},
        {Zv::FUNC_LINEAR, 6, 1.0f},     // past the end: the end weight
        {Zv::FUNC_SMOOTH, 2.5, 0.5f},
        {Zv::FUNC_SMOOTH, 1.25, 0.15625f},
        {Zv::FUNC_INV_COS, 2.5, 1 - std::cos(0.25f * 3.14159265f)},
        {Zv::FUNC_SIN, 2.5, std::sin(0.25f * 3.14159265f)},
        {static_cast<Zv::STAT_FUNC>(9), 2.5, 0.0f},  // unknown curve: the start weight stays
    };
    for (const Case& c : cases) {
        FakeClock clock;
        StatFunc<int> stat({}, clock.Fn());
        stat.SetType(Zv::STAT_TIME);
        stat.SetTimeInterpolationFunction(c.func);
        auto r = std::make_shared<StatResult<int>>();
        r->Set(1, 0, 1, 0, 50, 0, 0);
        stat.AddResult(r);
        // Age counts from AddResult, so the clock has to move after it.
        clock.AdvanceSeconds(c.secondsAgo);
        EXPECT_NEAR(stat.WorkingWeight(0), c.expected, 1e-4) << c.func << " at " << c.secondsAgo;
    }
}

TEST(StatFuncTest, CountDriftAndTheChosenCandidateStartsAfresh) {
    FakeClock clock;
    StatFunc<int> stat({}, clock.Fn());
    stat.SetType(Zv::STAT_TEST);
    auto drifting = std::make_shared<StatResult<int>>();
    drifting->Set(1, 0, 2, 0, 0, 2, 4);
    drifting->m_bInvalidResult = false;
    auto steady = Make(2, 1);
    stat.AddResult(drifting);
    stat.AddResult(steady);
    // The drifting candidate has weight 0 for its first two draws, so the steady one wins them.
    EXPECT_EQ(stat.TestStat()->m_value, 2);
    EXPECT_EQ(stat.TestStat()->m_value, 2);
    EXPECT_EQ(stat.m_sc[0], 2);
    stat.m_sc[0] = 3;  // not chosen for 3 draws: half-way
    // The weight runs from 0 to 2 while the count goes from 2 to 4: (3 - 2) / (4 - 2) is half-way
    // and gives 1, and a count of 4 reaches the end weight 2.
    EXPECT_FLOAT_EQ(stat.WorkingWeight(0), 1.0f);
    stat.m_sc[0] = 4;
    EXPECT_FLOAT_EQ(stat.WorkingWeight(0), 2.0f);

    // Moves now away from the time of the earlier draws, so m_ts matches below only if the new
    // draw wrote it.
    clock.AdvanceSeconds(3);
    for (int i = 0; i < 20; ++i) {
        auto chosen = stat.TestStat();
        const size_t idx = chosen == drifting ? 0 : 1;
        EXPECT_EQ(stat.m_sc[idx], 0);
        EXPECT_EQ(stat.m_ts[idx], clock.now);
    }
}

TEST(EntityStatTest, BoundsAndArithmetic) {
    EntityStat s(5, 10, 5);
    EXPECT_FALSE(s.IsReachMin());  // at the minimum but above 0
    s.Init(0, 10, 0);
    EXPECT_TRUE(s.IsReachMin());
    // 1.5 on the range 0..10 gives 15: Reset may pass the maximum, and the next Add, even of 0,
    // clamps back to 10.
    s.Reset(1.5f);
    EXPECT_FLOAT_EQ(s.m_fCurrValue, 15);
    EXPECT_TRUE(s.IsReachMax());
    s.Add(0);
    EXPECT_FLOAT_EQ(s.m_fCurrValue, 10);
    s.Minus(25);
    EXPECT_FLOAT_EQ(s.m_fCurrValue, 0);
    s.Init(-1.5f, 7.9f, 3.2f);
    // Rounds toward minus infinity: -1.5 becomes -2, where a cast to int would give -1.
    s.FloorValue();
    EXPECT_EQ(s.m_fMinValue, -2);
    EXPECT_EQ(s.m_fMaxValue, 7);
    EXPECT_EQ(s.m_fCurrValue, 3);
    const EntityStat sum = EntityStat(1, 2, 3) + EntityStat(10, 20, 30);
    EXPECT_EQ(sum.m_fMinValue, 11);
    EXPECT_EQ(sum.m_fMaxValue, 22);
    // 33 lies above the summed maximum of 22, so addition does not clamp.
    EXPECT_EQ(sum.m_fCurrValue, 33);
    // The current value 0 lies outside 2..4, so returning it would be noticed.
    const EntityStat range(2, 4, 0);
    for (int i = 0; i < 100; ++i) {
        const float v = range.RandomValue();
        EXPECT_GE(v, 2);
        EXPECT_LE(v, 4);
    }
}

}  // namespace
