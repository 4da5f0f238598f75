/*
 * Checks two families of easing curves against known values and against each other. The tween
 * family takes time, start value, change and duration, while the MovHelper family maps a fraction
 * from 0 to 1. Tables of function pointers drive the loops, so a curve added to a table is picked
 * up by the tests that walk it. The failure messages carry the curve's name, because the
 * assertions themselves look the same for each row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/MovHelper.h"
#include "core/ZvTween.h"

namespace {

namespace T = Zv::Tween;
namespace E = MovHelper::Easing;
using MovHelper::MovType;

using TweenFn = float (*)(float, float, float, float);
using EaseFn = float (*)(float);

// Arguments are passed as time, start, change, duration, and the result is start plus some
// fraction of change. The three directions share one signature, so the loops can treat them alike.
struct TweenCurve {
    std::string name;
    TweenFn in, out, inOut;
};

const TweenCurve kTweens[] = {
    {"Back", T::Back::EaseIn, T::Back::EaseOut, T::Back::EaseInOut},
    {"Bounce", T::Bounce::EaseIn, T::Bounce::EaseOut, T::Bounce::EaseInOut},
    {"Circ", T::Circ::EaseIn, T::Circ::EaseOut, T::Circ::EaseInOut},
    {"Cubic", T::Cubic::EaseIn, T::Cubic::EaseOut, T::Cubic::EaseInOut},
    {"Elastic", T::Elastic::EaseIn, T::Elastic::EaseOut, T::Elastic::EaseInOut},
    {"Expo", T::Expo::EaseIn, T::Expo::EaseOut, T::Expo::EaseInOut},
    {"Linear", T::Linear::EaseIn, T::Linear::EaseOut, T::Linear::EaseInOut},
    {"Quad", T::Quad::EaseIn, T::Quad::EaseOut, T::Quad::EaseInOut},
    {"Quart", T::Quart::EaseIn, T::Quart::EaseOut, T::Quart::EaseInOut},
    {"Quint", T::Quint::EaseIn, T::Quint::EaseOut, T::Quint::EaseInOut},
    {"Sine", T::Sine::EaseIn, T::Sine::EaseOut, T::Sine::EaseInOut},
};

// Start value, change and duration chosen so that no term can hide behind a 0 or a 1.
constexpr float kB = 2.0f, kC = 3.0f, kD = 4.0f;

TEST(ZvTween, EveryCurveRunsFromStartToStartPlusChange) {
    for (const TweenCurve& curve : kTweens) {
        // The first element has to spell out std::pair, since a bare braced list gives the
        // range-for nothing to deduce its element type from. The two after it then convert to that
        // type.
        for (auto [fn, dir] : {std::pair{curve.in, "EaseIn"}, {curve.out, "EaseOut"}, {curve.inOut, "EaseInOut"}}) {
            EXPECT_NEAR(kB, fn(0, kB, kC, kD), 1e-5f) << curve.name << "::" << dir << " at 0";
            EXPECT_NEAR(kB + kC, fn(kD, kB, kC, kD), 1e-5f) << curve.name << "::" << dir << " at d";
        }
        // Only InOut is bound to be halfway at half time: 2 + 3 / 2 = 3.5. In and Out differ there
        // from curve to curve, so they have a table of their own in the next test.
        EXPECT_NEAR(kB + kC / 2, curve.inOut(kD / 2, kB, kC, kD), 1e-5f) << curve.name << "::EaseInOut at d/2";
    }
    // One unit of a duration of 4 is a quarter of the way, which gives 2 + 3 * 0.25 = 2.75.
    EXPECT_FLOAT_EQ(kB + kC * 0.25f, T::Linear::easeNone(1, kB, kC, kD));
}

// Fractions below 0 or above 1 are intended: Back and Elastic swing past their ends. Where both
// directions are listed, their fractions add up to 1, as in 0.125 and 0.875 for Cubic, because Out
// is In turned round.
TEST(ZvTween, MidpointsOfInAndOut) {
    // Fractions of the change reached at t = d/2.
    struct Case {
        TweenFn fn;
        const char* name;
        float fraction;
    };
    const Case cases[] = {
        {T::Back::EaseIn, "Back::EaseIn", -0.0876975f},
        {T::Back::EaseOut, "Back::EaseOut", 1.0876975f},
        {T::Bounce::EaseIn, "Bounce::EaseIn", 0.234375f},
        {T::Bounce::EaseOut, "Bounce::EaseOut", 0.765625f},
        {T::Circ::EaseIn, "Circ::EaseIn", 0.1339746f},
        {T::Circ::EaseOut, "Circ::EaseOut", 0.8660254f},
        {T::Cubic::EaseIn, "Cubic::EaseIn", 0.125f},
        {T::Cubic::EaseOut, "Cubic::EaseOut", 0.875f},
        {T::Elastic::EaseIn, "Elastic::EaseIn", -0.015625f},
        {T::Elastic::EaseOut, "Elastic::EaseOut", 1.015625f},
        {T::Expo::EaseIn, "Expo::EaseIn", 0.03125f},
        {T::Expo::EaseOut, "Expo::EaseOut", 0.96875f},
        {T::Linear::EaseIn, "Linear::EaseIn", 0.5f},
        {T::Quad::EaseIn, "Quad::EaseIn", 0.25f},
        {T::Quad::EaseOut, "Quad::EaseOut", 0.75f},
        {T::Quart::EaseIn, "Quart::EaseIn", 0.0625f},
        {T::Quart::EaseOut, "Quart::EaseOut", 0.9375f},
        {T::Quint::EaseIn, "Quint::EaseIn", 0.03125f},
        {T::Quint::EaseOut, "Quint::EaseOut", 0.96875f},
        {T::Sine::EaseIn, "Sine::EaseIn", 0.2928932f},
        {T::Sine::EaseOut, "Sine::EaseOut", 0.7071068f},
    };
    // The fraction is scaled to the test's start and change, so Cubic::EaseIn has to return 2 + 3
    // * 0.125 = 2.375.
    for (const Case& c : cases) EXPECT_NEAR(kB + kC * c.fraction, c.fn(kD / 2, kB, kC, kD), 1e-5f) << c.name;
}

TEST(ZvTween, InOutHalvesAreContinuousAtTheMiddle) {
    // Circ meets the middle with a vertical tangent, hence the tiny step.
    for (const TweenCurve& curve : kTweens) {
        // The step must stay well above the spacing of floats near 2, about 2e-7, or both samples
        // would land on the middle itself. For Circ, a step of 1e-6 moves the result by roughly
        // 1.5e-3 on each side, a gap of about 3e-3, which is why the tolerance is 5e-3.
        const float left = curve.inOut(kD / 2 - 1e-6f, kB, kC, kD);
        const float right = curve.inOut(kD / 2 + 1e-6f, kB, kC, kD);
        EXPECT_NEAR(left, right, 5e-3f) << curve.name;
    }
    // The end of the second half again, now to within a few float steps instead of the 1e-5 used
    // for the whole table.
    EXPECT_FLOAT_EQ(kB + kC, T::Quad::EaseInOut(kD, kB, kC, kD));
    EXPECT_FLOAT_EQ(kB + kC, T::Circ::EaseInOut(kD, kB, kC, kD));
}

TEST(ZvTween, ElasticWobblesWithItsPeriod) {
    // Period 0.3 d for In and Out, 0.45 d for InOut: the quarter points tell them apart.
    struct Case {
        TweenFn fn;
        const char* name;
        float t, fraction;
    };
    // In and Out mirror each other here too: Out at a quarter is 0.9116117, which is 1 -
    // 0.0883883, the value of In at three quarters. The two InOut rows likewise add up to 1. A
    // change of period moves these values, though it can leave the ends untouched.
    const Case cases[] = {
        {T::Elastic::EaseIn, "EaseIn", 0.25f * kD, -0.0055243f},
        {T::Elastic::EaseIn, "EaseIn", 0.75f * kD, 0.0883883f},
        {T::Elastic::EaseOut, "EaseOut", 0.25f * kD, 0.9116117f},
        {T::Elastic::EaseOut, "EaseOut", 0.75f * kD, 1.0055243f},
        {T::Elastic::EaseInOut, "EaseInOut", 0.25f * kD, 0.0119694f},
        {T::Elastic::EaseInOut, "EaseInOut", 0.75f * kD, 0.9880306f},
    };
    for (const Case& c : cases) EXPECT_NEAR(kB + kC * c.fraction, c.fn(c.t, kB, kC, kD), 1e-5f) << c.name << " " << c.t;
}

// A bare power 2^(10 * (t / d - 1)) is still 1/1024 at t = 0, which would put the start about
// 0.003 off with a change of 3. Exact comparison therefore requires the ends to be met precisely,
// not just approached.
TEST(ZvTween, ExpoEndsAreExact) {
    EXPECT_EQ(kB, T::Expo::EaseIn(0, kB, kC, kD));
    EXPECT_EQ(kB + kC, T::Expo::EaseOut(kD, kB, kC, kD));
    EXPECT_EQ(kB, T::Expo::EaseInOut(0, kB, kC, kD));
    EXPECT_EQ(kB + kC, T::Expo::EaseInOut(kD, kB, kC, kD));
}

TEST(ZvTween, CircStaysFiniteWhenTimeRunsPastTheEnd) {
    // The last frame of a tween often overshoots d.
    for (float t : {-3 * kD, 2.5f * kD, 5 * kD}) {
        EXPECT_TRUE(std::isfinite(T::Circ::EaseIn(t, kB, kC, kD))) << t;
        EXPECT_TRUE(std::isfinite(T::Circ::EaseOut(t, kB, kC, kD))) << t;
        EXPECT_TRUE(std::isfinite(T::Circ::EaseInOut(t, kB, kC, kD))) << t;
    }
    // Beyond being finite, EaseIn holds its end value: at t = 6 of 4 it still returns 5.
    EXPECT_FLOAT_EQ(kB + kC, T::Circ::EaseIn(1.5f * kD, kB, kC, kD));
}

// Ties a curve's three functions to its enum value and to its own Get, so that direct calls, the
// per-curve Get and the general H::Get can be compared for the same input.
struct EasingCurve {
    std::string name;
    E::EasingType type;
    EaseFn in, out, inOut;
    float (*get)(MovType, float);
};

const EasingCurve kEasings[] = {
    {"Quadratic", E::EasingType::Quadratic, E::Quadratic::In, E::Quadratic::Out, E::Quadratic::InOut, E::Quadratic::Get},
    {"Cubic", E::EasingType::Cubic, E::Cubic::In, E::Cubic::Out, E::Cubic::InOut, E::Cubic::Get},
    {"Quartic", E::EasingType::Quartic, E::Quartic::In, E::Quartic::Out, E::Quartic::InOut, E::Quartic::Get},
    {"Quintic", E::EasingType::Quintic, E::Quintic::In, E::Quintic::Out, E::Quintic::InOut, E::Quintic::Get},
    {"Sinusoidal", E::EasingType::Sinusoidal, E::Sinusoidal::In, E::Sinusoidal::Out, E::Sinusoidal::InOut,
     E::Sinusoidal::Get},
    {"Exponential", E::EasingType::Exponential, E::Exponential::In, E::Exponential::Out, E::Exponential::InOut,
     E::Exponential::Get},
    {"Circular", E::EasingType::Circular, E::Circular::In, E::Circular::Out, E::Circular::InOut, E::Circular::Get},
    {"Elastic", E::EasingType::Elastic, E::Elastic::In, E::Elastic::Out, E::Elastic::InOut, E::Elastic::Get},
    {"Back", E::EasingType::Back, E::Back::In, E::Back::Out, E::Back::InOut, E::Back::Get},
    {"Bounce", E::EasingType::Bounce, E::Bounce::In, E::Bounce::Out, E::Bounce::InOut, E::Bounce::Get},
};

TEST(MovHelperEasing, EndsAndMidpoints) {
    // In(0.5) of each curve in kEasings order; Out(0.5) is 1 - In(0.5) for all of them but Elastic.
    const float inAtHalf[] = {0.25f, 0.125f, 0.0625f, 0.03125f, 0.2928932f, 0.03125f, 0.1339746f, 0.0f, -0.0876975f,
                              0.234375f};
    // The bound comes from kEasings, so inAtHalf must hold one value per row in the same order. A
    // new or moved row there needs the matching change here.
    for (size_t i = 0; i < std::size(kEasings); ++i) {
        const EasingCurve& curve = kEasings[i];
        const bool elastic = curve.type == E::EasingType::Elastic;
        EXPECT_NEAR(0.0f, curve.in(0), 1e-6f) << curve.name;
        EXPECT_NEAR(1.0f, curve.in(1), 1e-6f) << curve.name;
        EXPECT_NEAR(0.0f, curve.out(0), 1e-6f) << curve.name;
        EXPECT_NEAR(1.0f, curve.out(1), 1e-6f) << curve.name;
        // Elastic's InOut has no exact ends: it starts and finishes half a 2^-10 wobble off.
        EXPECT_NEAR(elastic ? -0.00048828f : 0.0f, curve.inOut(0), 1e-6f) << curve.name;
        EXPECT_NEAR(elastic ? 1.00048828f : 1.0f, curve.inOut(1), 1e-6f) << curve.name;

        EXPECT_NEAR(inAtHalf[i], curve.in(0.5f), 1e-6f) << curve.name;
        if (!elastic) {
            EXPECT_NEAR(1 - inAtHalf[i], curve.out(0.5f), 1e-6f) << curve.name;
        }
        EXPECT_NEAR(0.5f, curve.inOut(0.5f), 1e-6f) << curve.name;
    }
    EXPECT_NEAR(1.0f, E::Elastic::Out(0.5f), 1e-6f);
    // Compared exactly, for the same reason as the tween version: the power alone would leave
    // 2^-10 at the end.
    EXPECT_EQ(0.0f, E::Exponential::In(0));
    EXPECT_EQ(1.0f, E::Exponential::Out(1));
    // Linear is a single function with no directions, so it has no row in kEasings and is checked
    // here.
    EXPECT_FLOAT_EQ(0.37f, E::Linear(0.37f));
    EXPECT_FLOAT_EQ(1.70158f, E::Back::s);
    // The overshoot used for the two-sided curve is the plain one times 1.525: 1.70158 * 1.525 =
    // 2.5949095.
    EXPECT_FLOAT_EQ(2.5949095f, E::Back::s2);
}

TEST(MovHelperEasing, ElasticWobblesWithPeriod04) {
    struct Case {
        EaseFn fn;
        const char* name;
        float k, expected;
    };
    // Out is again 1 - In at the mirrored point: In(0.75) is -0.125, so Out(0.25) is 1.125.
    // InOut(0.25) is half of In(0.5), hence 0.
    const Case cases[] = {
        {E::Elastic::In, "In", 0.25f, 0.0039062f},   {E::Elastic::In, "In", 0.75f, -0.125f},
        {E::Elastic::Out, "Out", 0.25f, 1.125f},     {E::Elastic::Out, "Out", 0.75f, 0.9960938f},
        {E::Elastic::InOut, "InOut", 0.25f, 0.0f},   {E::Elastic::InOut, "InOut", 0.9f, 0.9980469f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.expected, c.fn(c.k), 1e-6f) << c.name << " " << c.k;
}

TEST(MovHelperEasing, MatchesTheTweenCurvesInNormalisedForm) {
    // Same curves, written twice: each family checks the other. Elastic differs on purpose
    // (period 0.4 here, 0.3 d there).
    struct Pair {
        EaseFn in, out, inOut;
        TweenFn tIn, tOut, tInOut;
        const char* name;
    };
    const Pair pairs[] = {
        {E::Quadratic::In, E::Quadratic::Out, E::Quadratic::InOut, T::Quad::EaseIn, T::Quad::EaseOut,
         T::Quad::EaseInOut, "Quad"},
        {E::Cubic::In, E::Cubic::Out, E::Cubic::InOut, T::Cubic::EaseIn, T::Cubic::EaseOut, T::Cubic::EaseInOut,
         "Cubic"},
        {E::Quartic::In, E::Quartic::Out, E::Quartic::InOut, T::Quart::EaseIn, T::Quart::EaseOut,
         T::Quart::EaseInOut, "Quart"},
        {E::Quintic::In, E::Quintic::Out, E::Quintic::InOut, T::Quint::EaseIn, T::Quint::EaseOut,
         T::Quint::EaseInOut, "Quint"},
        {E::Sinusoidal::In, E::Sinusoidal::Out, E::Sinusoidal::InOut, T::Sine::EaseIn, T::Sine::EaseOut,
         T::Sine::EaseInOut, "Sine"},
        {E::Exponential::In, E::Exponential::Out, E::Exponential::InOut, T::Expo::EaseIn, T::Expo::EaseOut,
         T::Expo::EaseInOut, "Expo"},
        {E::Circular::In, E::Circular::Out, E::Circular::InOut, T::Circ::EaseIn, T::Circ::EaseOut,
         T::Circ::EaseInOut, "Circ"},
        {E::Back::In, E::Back::Out, E::Back::InOut, T::Back::EaseIn, T::Back::EaseOut, T::Back::EaseInOut, "Back"},
        {E::Bounce::In, E::Bounce::Out, E::Bounce::InOut, T::Bounce::EaseIn, T::Bounce::EaseOut,
         T::Bounce::EaseInOut, "Bounce"},
    };
    for (const Pair& p : pairs) {
        // The points avoid 0, 0.5 and 1, which other tests pin, and lie on both sides of the
        // middle. For Bounce's Out they reach all four arcs: 0.1 and 0.3, 0.45 and 0.6, 0.8, then
        // 0.95.
        for (float k : {0.1f, 0.3f, 0.45f, 0.6f, 0.8f, 0.95f}) {
            // Start 0, change 1 and duration 1 reduce a tween to its bare fraction, which makes
            // the two signatures comparable.
            EXPECT_NEAR(p.tIn(k, 0, 1, 1), p.in(k), 1e-5f) << p.name << " In " << k;
            EXPECT_NEAR(p.tOut(k, 0, 1, 1), p.out(k), 1e-5f) << p.name << " Out " << k;
            EXPECT_NEAR(p.tInOut(k, 0, 1, 1), p.inOut(k), 1e-5f) << p.name << " InOut " << k;
        }
    }
}

TEST(MovHelperEasing, GetDispatchesByDirectionAndCurve) {
    // At 0.3 the directions are far apart, for example 0.09, 0.51 and 0.18 for Quadratic, so a
    // mixed-up dispatch can't pass unnoticed. It also differs from those results when k itself
    // comes back.
    const float k = 0.3f;
    for (const EasingCurve& curve : kEasings) {
        EXPECT_EQ(curve.in(k), curve.get(MovType::In, k)) << curve.name;
        EXPECT_EQ(curve.out(k), curve.get(MovType::Out, k)) << curve.name;
        EXPECT_EQ(curve.inOut(k), curve.get(MovType::InOut, k)) << curve.name;
        // A direction that is none of the three, whether the named Invalid or a number outside the
        // enum, hands k back unchanged, so motion degrades to linear instead of jumping.
        EXPECT_EQ(k, curve.get(MovType::Invalid, k)) << curve.name;
        EXPECT_EQ(k, curve.get(static_cast<MovType>(17), k)) << curve.name;

        for (MovType dir : {MovType::In, MovType::Out, MovType::InOut}) {
            EXPECT_EQ(curve.get(dir, k), MovHelper::H::Get(curve.type, dir, k)) << curve.name;
        }
    }
    // The general Get falls back in the same way when the type selects no curve, including
    // negative and large values.
    for (int type : {0, 11, -1, 100}) {
        EXPECT_EQ(k, MovHelper::H::Get(static_cast<E::EasingType>(type), MovType::In, k)) << type;
    }
}

}  // namespace
