/*
 * Checks the random stream that replays rely on: the raw generator against known output, and the
 * float, integer and ball draws against pinned values and statistics. Draws advance the state of
 * their stream, so a result depends on the seed and on the draws made before it. The statistical
 * tests use fixed seeds and therefore give the same result on each run.
 */
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

using engine::RandomStream;

TEST(Random, GeneratorMatchesPublishedPcg32Output) {
    // First outputs of the reference PCG32 for seed 42, sequence 54: a wrong constant or shift shows here.
    RandomStream rng;
    rng.Seed(42, 54);
    const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t want : expected) EXPECT_EQ(rng.NextU32(), want);
}

TEST(Random, FixedSeedGivesPinnedSequenceOfEveryDrawKind) {
    // Pinned once: any change of the float or range mapping breaks recorded replays, so it must show.
    RandomStream rng(7);
    // The order of these calls is part of the test: a draw added, removed or moved shifts the
    // values after it. The floats are compared exactly, since a replay needs the same bits.
    EXPECT_EQ(rng.Range(0, 100), 29);
    EXPECT_EQ(rng.Range(0, 100), 97);
    EXPECT_EQ(rng.Range(0, 100), 40);
    EXPECT_EQ(rng.Range(0, 100), 88);
    EXPECT_EQ(rng.Range(-2.0f, 3.0f), -1.2675184f);
    EXPECT_EQ(rng.Range(-2.0f, 3.0f), 0.739725411f);
    EXPECT_EQ(rng.Range(-2.0f, 3.0f), -0.585241318f);
    const engine::Vector3 p = rng.PointInBall();
    EXPECT_EQ(p.x, -0.818671942f);
    EXPECT_EQ(p.y, -0.200001001f);
    EXPECT_EQ(p.z, -0.398867249f);
    EXPECT_EQ(rng.Unit(), 0.663244367f);
}

TEST(Random, ReseedingRestartsAndSeedsDiffer) {
    RandomStream a(123), b(124);
    std::vector<uint32_t> first;
    for (int i = 0; i < 16; ++i) first.push_back(a.NextU32());
    a.Seed(123);
    int same = 0;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a.NextU32(), first[i]);
        // Counts matches at the same position. One chance match in 16 draws is let through; two
        // would mean that neighbouring seeds give related streams.
        same += b.NextU32() == first[i];
    }
    EXPECT_LT(same, 2);
}

TEST(Random, GlobalStreamFollowsItsSeed) {
    engine::Random::Seed(99);
    const float v = engine::Random::Unit();
    const int i = engine::Random::Range(0, 1000);
    // A local stream with the same seed must give the same values when drawn in the same order,
    // Unit first and Range second.
    RandomStream local(99);
    EXPECT_EQ(local.Unit(), v);
    EXPECT_EQ(local.Range(0, 1000), i);
}

TEST(Random, IntegerRangeExcludesUpperBoundAndHitsEveryValue) {
    struct Case { int min, max; };
    const Case cases[] = {{0, 3}, {-5, 5}, {10, 11}, {-3, -1}};
    RandomStream rng(1);
    for (const Case& c : cases) {
        // One counter for each allowed value: {-3, -1} has two, for -3 and -2. The ASSERTs below
        // keep v - min inside the vector.
        std::vector<int> seen(static_cast<size_t>(c.max - c.min), 0);
        for (int i = 0; i < 2000; ++i) {
            const int v = rng.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++seen[static_cast<size_t>(v - c.min)];
        }
        for (int n : seen) EXPECT_GT(n, 0) << c.min << ".." << c.max;
    }
}

TEST(Random, IntegerRangeEdgeCases) {
    RandomStream rng(5);
    EXPECT_EQ(rng.Range(4, 4), 4);  // empty range
    EXPECT_EQ(rng.Range(9, 2), 9);  // reversed range
    bool negative = false, positive = false;
    for (int i = 0; i < 64; ++i) {
        const int v = rng.Range(INT_MIN, INT_MAX);  // span needs all 32 bits
        EXPECT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatRangesStayClosedAndSpread) {
    RandomStream rng(3);
    // Both start at the opposite end, so the first draw replaces them.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = rng.Unit();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float r = rng.Range(15.0f, 45.0f);
        ASSERT_GE(r, 15.0f);
        ASSERT_LE(r, 45.0f);
        // Reversed bounds still spread between the two for floats, while the integer Range returns
        // its first argument.
        const float reversed = rng.Range(1.0f, -1.0f);
        ASSERT_GE(reversed, -1.0f);
        ASSERT_LE(reversed, 1.0f);
    }
    EXPECT_LT(lowest, 0.001f);
    EXPECT_GT(highest, 0.999f);
    EXPECT_EQ(rng.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, InsideUnitSphereFillsTheBall) {
    RandomStream rng(11);
    engine::Vector3 sum{};
    int nearCentre = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const engine::Vector3 p = rng.PointInBall();
        ASSERT_LE(glm::dot(p, p), 1.0f);
        sum += p;
        nearCentre += glm::length(p) < 0.5f;
    }
    // Uniform in volume: a mean near 0 and an eighth of the points within half the radius.
    EXPECT_LT(glm::length(sum / float(n)), 0.02f);
    // Half the radius holds 0.5 cubed = 0.125 of the volume, so about 2500 of the 20000 points,
    // give or take 200. Points crowding towards the centre would exceed that.
    EXPECT_NEAR(nearCentre / double(n), 0.125, 0.01);
}

}  // namespace
