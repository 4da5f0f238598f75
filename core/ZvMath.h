#pragma once
// Numeric helpers of the framework: smoothing, clamped stepping toward a target, the
// press / pop-in scale curves, the move-in / move-out curve and a 2D segment intersection.
// Pure functions; the frame-rate-based curves take the frame duration as `dt`, and the
// overloads without it read the engine's scaled frame delta.
#include "engine/Math.h"
#include "engine/Time.h"

namespace Zv::Math {

inline constexpr float PIf = 3.1415927f;
inline constexpr float BUBBLOID_MOVE_H_IN_TIME = 2.0f;
inline constexpr float BUBBLOID_MOVE_H_OUT_TIME = 2.0f;
inline constexpr float EXITMOVEMENT_SCALE_FACTOR = 0.5f;
inline constexpr float EXITMOVEMENT_TIMER = 0.1f;
inline constexpr float EXITMOVEMENT_TIMER2 = 0.25f;
inline constexpr float BUBBLOID_SCALE_H_DOWN_FACTOR = 0.7f;
inline constexpr float BUBBLOID_SCALE_H_DOWN_FACTOR2 = 0.2f;
inline constexpr float BUBBLOID_SCALE_H_NORMAL_FACTOR = 1.0f;
inline constexpr float BUBBLOID_SCALE_H_TIMER_FACTOR = 2.0f;

/// Quintic smoother step of t clamped to 0..1.
float SmoothStep(float t);
/// Cubic smooth step of t clamped to 0..1.
float SmoothStepFast(float t);
float SmoothIn(float t);
/// SmoothStep(1 - t): 1 at t = 0, 0 at t = 1.
float SmoothOut(float t);
/// 0 outside (fStartIn, fStartOut + fOutDelta); rises over fInDelta seconds, holds at 1,
/// falls over fOutDelta seconds from fStartOut.
float SmoothInOutFactor(float fTime, float fStartIn, float fInDelta, float fStartOut, float fOutDelta);

/// The step to add to fCurr (not the new value): fDesired - fCurr clamped to +-fMaxStep.
float StepToDesiredValue(float fCurr, float fDesired, float fMaxStep);
/// The step vector toward vDesired, at most fMaxStep long; zero when already there.
engine::Vector3 StepToDesiredVector3(const engine::Vector3& vCurr, const engine::Vector3& vDesired, float fMaxStep);
/// The step colour toward cDesired (all four channels), at most fMaxStep long.
engine::Color StepToDesiredColor(const engine::Color& cCurr, const engine::Color& cDesired, float fMaxStep);

/// Uniform random number in 0..1.
float Random01();

/// Position vOrgPos -> vDisPos after fTimer seconds, written to vOutPos. Moving in returns the
/// progress 0..1 (with overshoot); moving out returns the remaining fraction, or -1 once the
/// destination is reached. The speed is scaled by the frame duration dt; a frame of 0 s (paused
/// game) makes the linear phase instantaneous.
float MoveHandler(bool bIn, const engine::Vector3& vOrgPos, const engine::Vector3& vDisPos, engine::Vector3& vOutPos,
                  float fSpeedFactor, float fTimer, float dt);
inline float MoveHandler(bool bIn, const engine::Vector3& vOrgPos, const engine::Vector3& vDisPos,
                         engine::Vector3& vOutPos, float fSpeedFactor, float fTimer) {
    return MoveHandler(bIn, vOrgPos, vDisPos, vOutPos, fSpeedFactor, fTimer, engine::Time::Delta());
}

/// Pop-in (or pop-out when bZoomOut) scale factor fTimer seconds after the start; settles at 1
/// from fTimer = 1/3. fSpeedFactor is accepted for callers but has no effect.
float ScaleHandler2(bool bZoomOut, float fSpeedFactor, float fTimer, float scaleAmp);

/// Press (bDown) or release scale factor fTimer seconds after the touch: a linear phase of about
/// two frames of duration dt, then a wobble that rests at 0.7 (press) or 1 (release).
/// fSpeedFactor is accepted for callers but has no effect.
float ScaleHandler(bool bDown, float fSpeedFactor, float fTimer, float dt);
inline float ScaleHandler(bool bDown, float fSpeedFactor, float fTimer) {
    return ScaleHandler(bDown, fSpeedFactor, fTimer, engine::Time::Delta());
}

/// Intersection of the segments p1-p2 and p3-p4 in the xy plane (z ignored). `intersection` is
/// set to zero first, and to the crossing point (z = 0) when the result is true.
bool LineSegmentsIntersection(const engine::Vector3& p1, const engine::Vector3& p2, const engine::Vector3& p3,
                              const engine::Vector3& p4, engine::Vector3& intersection);

}  // namespace Zv::Math
