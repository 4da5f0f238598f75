/*
 * Pins the numeric behaviour of the easing curves, step functions, scale and move animations and
 * the segment intersection test. Most tests walk a table of inputs and expected results. The
 * animation functions are called here with explicit timers and frame times, so any moment can be
 * checked directly without running frames. Boundaries get special attention: times before the
 * start and after the end, zero distances, zero-length ramps and a frame time of 0, where a
 * division could otherwise yield NaN or infinity.
 */
#include "core/ZvMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using engine::Color;
using engine::Vector3;
namespace M = Zv::Math;

constexpr float kDt60 = 1.0f / 60.0f;
constexpr float kT60 = 0.0353553f;  // length of the press / release linear phase at 60 fps

// Compares each axis on its own with an absolute tolerance, so a failure shows which component is
// off.
void ExpectVec(const Vector3& expected, const Vector3& actual, float tolerance = 1e-4f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(ZvMath, SmoothCurves) {
    struct Case {
        const char* name;
        float (*fn)(float);
        float t, expected;
    };
    // Inputs outside 0 to 1 are clamped. At 0.25 SmoothStep matches 6t^5 - 15t^4 + 10t^3 =
    // 0.103515625, and SmoothStepFast matches 3t^2 - 2t^3 = 0.15625. SmoothOut is the falling
    // mirror, so its value at 0.75 equals SmoothStep at 0.25.
    const Case cases[] = {
        {"SmoothStep", M::SmoothStep, -1.0f, 0.0f},
        {"SmoothStep", M::SmoothStep, 0.5f, 0.5f},
        {"SmoothStep", M::SmoothStep, 2.0f, 1.0f},
        {"SmoothStep", M::SmoothStep, 0.25f, 0.103515625f},
        {"SmoothStepFast", M::SmoothStepFast, -1.0f, 0.0f},
        {"SmoothStepFast", M::SmoothStepFast, 0.25f, 0.15625f},
        {"SmoothStepFast", M::SmoothStepFast, 2.0f, 1.0f},
        {"SmoothIn", M::SmoothIn, 0.25f, 0.103515625f},
        {"SmoothOut", M::SmoothOut, 0.0f, 1.0f},
        {"SmoothOut", M::SmoothOut, 0.75f, 0.103515625f},
        {"SmoothOut", M::SmoothOut, 1.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.expected, c.fn(c.t)) << c.name << "(" << c.t << ")";
}

TEST(ZvMath, SmoothInOutFactorRisesHoldsAndFalls) {
    struct Case {
        float time, startIn, inDelta, startOut, outDelta, expected;
    };
    // At time 1.5 the rise from 0 over 2 is at 0.75. The fall from 1 over 2 is at 0.25, and one
    // minus SmoothStep(0.25) equals SmoothStep(0.75), so both factors are the same.
    const float overlap = M::SmoothStep(0.75f) * M::SmoothStep(0.75f);
    const Case cases[] = {
        {0.5f, 1, 2, 5, 2, 0.0f},  // before the window
        {1.0f, 1, 2, 5, 2, 0.0f},  // exactly at the start
        {2.0f, 1, 2, 5, 2, 0.5f},  // half way up
        {3.0f, 1, 2, 5, 2, 1.0f},  // top of the ramp
        {4.0f, 1, 2, 5, 2, 1.0f},  // hold
        {5.0f, 1, 2, 5, 2, 1.0f},  // fall starts
        {6.0f, 1, 2, 5, 2, 0.5f},  // half way down
        {7.0f, 1, 2, 5, 2, 0.0f},  // exactly at the end
        {9.0f, 1, 2, 5, 2, 0.0f},  // after the window
        {1.5f, 0, 2, 1, 2, overlap},  // ramps overlap: the factors multiply
        {0.5f, 0, 0, 1, 0, 1.0f},  // zero-length ramps: no division by zero
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.expected, M::SmoothInOutFactor(c.time, c.startIn, c.inDelta, c.startOut, c.outDelta))
            << "at " << c.time << " of (" << c.startIn << ", " << c.inDelta << ", " << c.startOut << ", " << c.outDelta
            << ")";
    }
}

TEST(ZvMath, StepToDesiredReturnsTheStepNotTheNewValue) {
    EXPECT_FLOAT_EQ(0.5f, M::StepToDesiredValue(1, 5, 0.5f));
    EXPECT_FLOAT_EQ(-0.5f, M::StepToDesiredValue(5, 1, 0.5f));
    // Only 0.25 is left to the target, so the step is cut from 0.5 to 0.25 and cannot overshoot.
    EXPECT_FLOAT_EQ(0.25f, M::StepToDesiredValue(1, 1.25f, 0.5f));

    // The difference is (3, 4, 0) with length 5. A limit of 1 scales it to (0.6, 0.8, 0), while
    // the limit of 10 below exceeds the length and returns the whole difference.
    ExpectVec({0.6f, 0.8f, 0}, M::StepToDesiredVector3({1, 1, 1}, {4, 5, 1}, 1.0f));
    ExpectVec({3, 4, 0}, M::StepToDesiredVector3({1, 1, 1}, {4, 5, 1}, 10.0f));
    const Vector3 none = M::StepToDesiredVector3({2, 3, 4}, {2, 3, 4}, 1.0f);
    EXPECT_EQ(Vector3(0.0f), none);  // not NaN from normalising a zero vector

    const Color longStep = M::StepToDesiredColor({0, 0, 0, 0}, {1, 1, 1, 1}, 1.0f);  // length 2, cut to 1
    EXPECT_FLOAT_EQ(0.5f, longStep.r);
    EXPECT_FLOAT_EQ(0.5f, longStep.a);
    // The difference is about 0.14 long, under the limit, so it comes back unscaled. Alpha counts
    // like the other channels, and a step may be negative.
    const Color shortStep = M::StepToDesiredColor({0.5f, 0.5f, 0.5f, 1}, {0.6f, 0.5f, 0.5f, 0.9f}, 1.0f);
    EXPECT_NEAR(0.1f, shortStep.r, 1e-6f);
    EXPECT_FLOAT_EQ(0.0f, shortStep.g);
    EXPECT_NEAR(-0.1f, shortStep.a, 1e-6f);
    EXPECT_EQ(Color::Clear(), M::StepToDesiredColor(Color::White(), Color::White(), 1.0f));
}

TEST(ZvMath, Random01StaysInRangeAndVaries) {
    std::set<float> seen;
    for (int i = 0; i < 1000; ++i) {
        const float r = M::Random01();
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
        seen.insert(r);
    }
    // Leaves room for some repeated floats among the 1000 draws but fails for a generator that is
    // stuck or cycles quickly.
    EXPECT_GT(seen.size(), 900u);
}

TEST(ZvMath, ScaleHandler2PopsAndSettles) {
    struct Case {
        bool zoomOut;
        float timer, expected, tolerance;
    };
    // The two directions start mirrored around 1, at 1 + 0.28284 and 1 - 0.28284. From a third of
    // a second on the scale must be exactly 1, hence the zero tolerance. A negative timer makes
    // zoom-out return 0.
    const Case cases[] = {
        {false, 0.0f, 1.28284f, 1e-4f},
        {false, 0.1f, 0.72774f, 1e-4f},
        {false, 0.2f, 1.15217f, 1e-4f},
        {false, 1.0f / 3.0f, 1.0f, 0.0f},
        {false, 4.0f, 1.0f, 0.0f},
        {true, 0.0f, 0.71716f, 1e-4f},
        {true, 1.0f / 3.0f, 1.0f, 0.0f},
        {true, -0.01f, 0.0f, 0.0f},
        {true, -5.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        for (float speed : {0.5f, 1.0f, 3.0f}) {  // the speed factor has no effect
            EXPECT_NEAR(c.expected, M::ScaleHandler2(c.zoomOut, speed, c.timer, 0.4f), c.tolerance)
                << (c.zoomOut ? "zoom-out" : "zoom-in") << " at " << c.timer << ", speed " << speed;
        }
    }
}

TEST(ZvMath, ScaleHandlerPressAndReleaseAt60Fps) {
    struct Case {
        bool down;
        float timer, expected, tolerance;
    };
    // A press goes from 1 to 0.7 and a release from 0.7 to 1. The first phase is linear, so half
    // of kT60 gives 0.85 on a press. After it the scale swings past its target, to 0.57427 or
    // 1.17962 at 0.1 s, and then settles.
    const Case cases[] = {
        {true, 0.0f, 1.0f, 1e-6f},
        {true, kT60 / 2, 0.85f, 1e-4f},
        {true, kT60, 0.7f, 1e-4f},
        {true, 0.1f, 0.57427f, 1e-4f},
        {true, 0.2f, 0.79515f, 1e-4f},
        {true, 0.71f, 0.7f, 1e-6f},
        {true, 3.0f, 0.7f, 1e-6f},
        {false, 0.0f, 0.7f, 1e-6f},
        {false, kT60, 1.0f, 1e-4f},
        {false, 0.1f, 1.17962f, 1e-4f},
        {false, 0.71f, 1.0f, 1e-6f},
        {false, 3.0f, 1.0f, 1e-6f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.expected, M::ScaleHandler(c.down, 1.0f, c.timer, kDt60), c.tolerance)
            << (c.down ? "press" : "release") << " at " << c.timer;
        // Exact equality, because the speed factor must not enter the calculation at all.
        EXPECT_EQ(M::ScaleHandler(c.down, 1.0f, c.timer, kDt60), M::ScaleHandler(c.down, 7.0f, c.timer, kDt60));
    }
}

TEST(ZvMath, ScaleHandlerOnAFrameWithoutDurationStaysFinite) {
    // A paused game reports a frame time of 0.
    EXPECT_FLOAT_EQ(1.0f, M::ScaleHandler(true, 1.0f, 0.0f, 0.0f));
    // At timer 0 each direction must still give its starting scale, 1 for a press and 0.7 for a
    // release, although the linear phase has no length.
    EXPECT_FLOAT_EQ(0.7f, M::ScaleHandler(false, 1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(0.78732f, M::ScaleHandler(true, 1.0f, 0.2f, 0.0f), 1e-4f);  // wobble from T = 0
    EXPECT_TRUE(std::isfinite(M::ScaleHandler(false, 1.0f, 0.2f, 0.0f)));
}

TEST(ZvMath, MoveHandlerMovesInWithOvershoot) {
    const Vector3 from{0, 0, 0}, to{10, 0, 0};
    // 60 fps, speed factor 1: 10 frames for the full distance, so arrival at 1/6 s.
    struct Case {
        float timer;
        float x, progress;
    };
    // The return value is the fraction of the distance covered and may exceed 1: 1.084738 of 10
    // puts x at 10.84738.
    const Case cases[] = {
        {1.0f / 12.0f, 5.0f, 0.5f},
        {1.0f / 6.0f, 10.0f, 1.0f},
        {1.0f / 6.0f + 0.1f, 10.84738f, 1.084738f},  // overshoot past the destination
        {1.0f / 6.0f + 0.7f, 10.0f, 1.0f},           // wobble has died out
    };
    for (const Case& c : cases) {
        // Filled with values no case expects, so a call that left the output unwritten would fail.
        Vector3 out{-99, -99, -99};
        EXPECT_NEAR(c.progress, M::MoveHandler(true, from, to, out, 1.0f, c.timer, kDt60), 1e-4f) << c.timer;
        ExpectVec({c.x, 0, 0}, out);
    }
}

TEST(ZvMath, MoveHandlerMovesOutAfterAPullBack) {
    const Vector3 from{0, 0, 0}, to{10, 0, 0};
    struct Case {
        float speedFactor, timer;
        float x, result;
    };
    // The result is the share of the distance still to go, 1 - x / 10, so the pull-back to -1.5
    // gives 1.15; -1 signals arrival. At speed 1 the positions before arrival fit 600t(t - 0.1).
    // At speed 0.5 they fit 150t(t - 0.2), so the point reached at 0.15 s is reached at 0.3 s.
    const Case cases[] = {
        {1.0f, 0.05f, -1.5f, 1.15f},  // pulled back first
        {1.0f, 0.1f, 0.0f, 1.0f},     // back at the origin
        {1.0f, 0.15f, 4.5f, 0.55f},
        {1.0f, 0.3f, 10.0f, -1.0f},   // passed: clamped onto the destination
        {0.5f, 0.3f, 4.5f, 0.55f},    // the speed factor counts twice
    };
    for (const Case& c : cases) {
        Vector3 out{-99, -99, -99};
        EXPECT_NEAR(c.result, M::MoveHandler(false, from, to, out, c.speedFactor, c.timer, kDt60), 1e-4f)
            << c.speedFactor << " at " << c.timer;
        ExpectVec({c.x, 0, 0}, out);
    }
}

TEST(ZvMath, MoveHandlerEdgeCases) {
    const Vector3 from{1, 2, 3}, near{1.005f, 2, 3}, far{11, 2, 3};
    for (bool in : {true, false}) {
        Vector3 out{};
        // The points are only 0.005 apart, so both directions jump to the destination and return
        // 1. When moving out, 1 otherwise means still at the origin, so the result alone does not
        // tell the two apart.
        EXPECT_FLOAT_EQ(1.0f, M::MoveHandler(in, from, near, out, 1.0f, 0.5f, kDt60));
        EXPECT_EQ(near, out);

        // A negative timer keeps the object at its start. That is progress 0 when moving in, but
        // the full distance remaining, 1, when moving out.
        EXPECT_FLOAT_EQ(in ? 0.0f : 1.0f, M::MoveHandler(in, from, far, out, 1.0f, -0.1f, kDt60));
        EXPECT_EQ(from, out);
    }
}

TEST(ZvMath, MoveHandlerOnAFrameWithoutDurationStaysFinite) {
    const Vector3 from{0, 0, 0}, to{10, 0, 0};
    Vector3 out{};
    EXPECT_FLOAT_EQ(0.0f, M::MoveHandler(true, from, to, out, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(from, out);
    EXPECT_TRUE(std::isfinite(M::MoveHandler(true, from, to, out, 1.0f, 0.1f, 0.0f)));
    EXPECT_TRUE(std::isfinite(out.x));
    // With no frame time the move out is expected at its origin at 0.05 s and already at its
    // destination, with -1, at 0.2 s.
    EXPECT_FLOAT_EQ(1.0f, M::MoveHandler(false, from, to, out, 1.0f, 0.05f, 0.0f));
    EXPECT_EQ(from, out);
    EXPECT_FLOAT_EQ(-1.0f, M::MoveHandler(false, from, to, out, 1.0f, 0.2f, 0.0f));
    EXPECT_EQ(to, out);
}

TEST(ZvMath, LineSegmentsIntersection) {
    struct Case {
        const char* name;
        Vector3 p1, p2, p3, p4;
        bool hits;
        Vector3 point;
    };
    // End points belong to the segments, while parallel and collinear pairs count as misses even
    // when they overlap. In both "beyond" cases the infinite lines meet at (2, 2), which lies past
    // the end of one segment.
    const Case cases[] = {
        {"crossing", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true, {1, 1, 0}},
        {"touching at an end point", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, {1, 0, 0}},
        {"z is ignored", {0, 0, 5}, {2, 2, -5}, {0, 2, 1}, {2, 0, 9}, true, {1, 1, 0}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false, {0, 0, 0}},
        {"collinear overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false, {0, 0, 0}},
        {"lines cross beyond the first segment", {0, 0, 0}, {1, 1, 0}, {0, 4, 0}, {4, 0, 0}, false, {0, 0, 0}},
        {"lines cross beyond the second segment", {0, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 3, 0}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts away from zero because a miss must reset the point to the origin, not leave the
        // caller's old value in place.
        Vector3 point{7, 7, 7};
        EXPECT_EQ(c.hits, M::LineSegmentsIntersection(c.p1, c.p2, c.p3, c.p4, point)) << c.name;
        ExpectVec(c.point, point, 1e-6f);
    }
}

}  // namespace
