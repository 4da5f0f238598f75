/*
 * Turns elapsed time or a remaining distance into curve values, steps and positions; the state
 * kept between calls is Random01's generator. The caller owns the timer and passes the whole time
 * since the start, not the frame's share. The move-in and press curves join a linear phase to a
 * wobble that shrinks to nothing, so they come to rest on their target. The step functions return
 * an increment for the caller to add.
 */
#include "core/ZvMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace Zv::Math {
namespace {

// Clamp that, unlike std::clamp, stays defined when lo > hi (a negative step bound).
float Clamp(float value, float lo, float hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

float Clamp01(float t) { return Clamp(t, 0.0f, 1.0f); }

// The damped wobble shared by the scale and move curves: x runs from its start down to 0.
float Wobble(float x, float cycles) { return std::sin((1.0f - x / 2.0f) * PIf * cycles); }

}  // namespace

float SmoothStep(float t) {
    t = Clamp01(t);
    // 6t^5 - 15t^4 + 10t^3 in nested form; it is flat at both ends, and t = 0.5 gives 0.125 * 4 =
    // 0.5.
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

float SmoothStepFast(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

float SmoothIn(float t) { return SmoothStep(t); }

float SmoothOut(float t) { return SmoothStep(1.0f - t); }

float SmoothInOutFactor(float fTime, float fStartIn, float fInDelta, float fStartOut, float fOutDelta) {
    if (!(fStartIn < fTime && fTime < fStartOut + fOutDelta)) return 0.0f;
    // Inside the window each ramp's condition can only hold when its delta is positive,
    // so neither division can be by zero.
    float a = fTime <= fStartIn + fInDelta ? SmoothStep((fTime - fStartIn) / fInDelta) : 1.0f;
    // Multiplied rather than assigned, so a fall that starts before the rise has ended does not
    // jump. With fStartOut 3 and fOutDelta 1, time 3.5 gives SmoothStep(0.5) = 0.5.
    if (fTime >= fStartOut) a *= SmoothStep(1.0f - (fTime - fStartOut) / fOutDelta);
    return a;
}

float StepToDesiredValue(float fCurr, float fDesired, float fMaxStep) {
    return Clamp(fDesired - fCurr, -fMaxStep, fMaxStep);
}

engine::Vector3 StepToDesiredVector3(const engine::Vector3& vCurr, const engine::Vector3& vDesired, float fMaxStep) {
    const engine::Vector3 diff = vDesired - vCurr;
    const float dist = glm::length(diff);
    // Written as a negated comparison so that a NaN distance also gives a zero step instead of
    // reaching the division.
    if (!(dist > std::numeric_limits<float>::denorm_min())) return engine::Vector3(0.0f);
    return diff / dist * std::min(fMaxStep, dist);
}

engine::Color StepToDesiredColor(const engine::Color& cCurr, const engine::Color& cDesired, float fMaxStep) {
    // The four channels are limited as one vector, so they keep their proportions. A difference of
    // 0.3 in red and 0.4 in alpha has length 0.5; with fMaxStep 0.25 both are halved, to 0.15 and
    // 0.2.
    const engine::Vector4 diff(cDesired.r - cCurr.r, cDesired.g - cCurr.g, cDesired.b - cCurr.b, cDesired.a - cCurr.a);
    const float dist = glm::length(diff);
    if (dist < std::numeric_limits<float>::denorm_min()) return engine::Color::Clear();
    const engine::Vector4 step = dist > fMaxStep ? diff / dist * fMaxStep : diff;
    return {step.x, step.y, step.z, step.w};
}

float Random01() {
    // One generator per thread, seeded on that thread's first call, so threads share no state and
    // later calls continue the sequence.
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator);
}

float MoveHandler(bool bIn, const engine::Vector3& vOrgPos, const engine::Vector3& vDisPos, engine::Vector3& vOutPos,
                  float fSpeedFactor, float fTimer, float dt) {
    // A negative timer is a start delay: the object waits at vOrgPos, with progress 0 when moving
    // in or all of the way remaining when moving out.
    if (fTimer < 0.0f) {
        vOutPos = vOrgPos;
        return bIn ? 0.0f : 1.0f;
    }
    if (glm::length(vOrgPos - vDisPos) < 0.01f) {
        vOutPos = vDisPos;
        return 1.0f;
    }
    const float dist = glm::length(vDisPos - vOrgPos);
    const engine::Vector3 dir = (vDisPos - vOrgPos) / dist;
    const float perFrame = 0.1f / dt;
    // A frame without duration (a paused game) would make the speed infinite and the positions
    // 0 * infinity; take the limit instead: the linear phases become instantaneous.
    const bool timed = std::isfinite(perFrame);
    const float speed = dist * perFrame * fSpeedFactor;

    if (bIn) {
        // The distance cancels out, so the linear phase lasts 10 * dt / fSpeedFactor seconds
        // however long the way is: 0.2 s for dt 0.02 and factor 1.
        const float tEnd = timed ? dist / speed : 0.0f;
        if (fTimer <= tEnd) {
            vOutPos = timed ? vOrgPos + dir * speed * fTimer : vOrgPos;
        } else {
            // x falls from 2 to 0 in two thirds of a second. The wobble is 0 at x = 2, so this
            // phase takes over at vDisPos without a jump, and at x = 0 it ends there.
            const float x = std::max(2.0f - 3.0f * (fTimer - tEnd), 0.0f);
            vOutPos = vDisPos + dir * dist * 0.05f * x * Wobble(x, 3.5f);
        }
        return glm::length(vOrgPos - vOutPos) / dist;
    }

    if (timed) {
        // The clamped term is negative before 0.1 s, so the object first draws back from its
        // destination. With dt 0.02 and factor 1, at 0.05 s it is at 5 * 0.05 * -0.5 = -0.125 of
        // the distance. It is back at the start at 0.1 s.
        vOutPos = vOrgPos + dir * speed * fTimer * Clamp((fTimer - 0.1f) / 0.1f, -1.0f, 1.0f) * fSpeedFactor;
    } else {
        vOutPos = fTimer <= 0.1f ? vOrgPos : vDisPos;
    }
    const engine::Vector3 toDestination = vDisPos - vOutPos;
    // The dot product stays positive until the destination is reached or passed. During the
    // draw-back the returned fraction is above 1.
    if (glm::dot(toDestination, dir) > 0.0f) return glm::length(toDestination) / dist;
    vOutPos = vDisPos;
    return -1.0f;
}

float ScaleHandler2(bool bZoomOut, float /*fSpeedFactor*/, float fTimer, float scaleAmp) {
    const float x = std::max(1.0f - 3.0f * fTimer, 0.0f);
    const float s = Wobble(x, 5.5f);
    // A negative timer keeps the object at scale 0 while a delay runs. At fTimer 0 the wobble is
    // about 0.707, so a scaleAmp of about 1.414 starts the pop near 0.
    if (bZoomOut) return fTimer < 0.0f ? 0.0f : 1.0f - x * scaleAmp * s;
    return 1.0f + x * scaleAmp * s;
}

float ScaleHandler(bool bDown, float /*fSpeedFactor*/, float fTimer, float dt) {
    const float v = 0.14142126f / dt;
    // A frame without duration (a paused game): the linear phase shrinks to nothing instead of
    // giving 0 * infinity at fTimer 0.
    const bool timed = std::isfinite(v);
    // The time to cover the 0.3 between scales 1 and 0.7, about 2.12 * dt: 0.042 s at dt 0.02.
    const float T = timed ? 0.3f / v : 0.0f;
    if (fTimer <= T) {
        const float travelled = timed ? v * fTimer : 0.0f;
        return bDown ? 1.0f - travelled : 0.7f + travelled;
    }
    if (bDown) {
        const float x = std::max(2.0f - 3.0f * (fTimer - T), 0.0f);
        return 0.7f * (1.0f - 0.1f * x * Wobble(x, 5.5f));
    }
    const float x = std::max(2.0f - 3.0f * std::max(fTimer - T, 0.0f), 0.0f);
    return 1.0f + 0.1f * x * Wobble(x, 5.5f);
}

bool LineSegmentsIntersection(const engine::Vector3& p1, const engine::Vector3& p2, const engine::Vector3& p3,
                              const engine::Vector3& p4, engine::Vector3& intersection) {
    intersection = engine::Vector3(0.0f);
    const float dx = p2.x - p1.x;
    const float dy = p2.y - p1.y;
    const float den = dx * (p4.y - p3.y) - dy * (p4.x - p3.x);
    // den is the cross product of the two directions. Parallel segments give 0 and count as not
    // crossing, even when they overlap.
    if (den == 0.0f) return false;
    const float u = (dy * (p3.x - p1.x) - dx * (p3.y - p1.y)) / den;
    const float t = ((p3.x - p1.x) * (p4.y - p3.y) - (p3.y - p1.y) * (p4.x - p3.x)) / den;
    // t is the position along p1-p2 and u along p3-p4; touching end points count. For (0,0)-(2,2)
    // and (0,2)-(2,0), den is -8 and both are 0.5, which gives (1,1).
    if (!(u >= 0.0f && u <= 1.0f && t >= 0.0f && t <= 1.0f)) return false;
    intersection = engine::Vector3(p1.x + dx * t, p1.y + dy * t, 0.0f);
    return true;
}

}  // namespace Zv::Math
