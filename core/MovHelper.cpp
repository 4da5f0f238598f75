/*
 * Computes easing curves as stateless functions of a progress value k, which is not clamped on the
 * way in. H::Get chooses the curve family by easingType, and the Get that the family inherits from
 * Directions chooses In, Out or InOut. The piecewise InOut forms stretch k to twice its range and
 * join a half-height In to a half-height Out, so both branches have to give 0.5 at k = 0.5 or the
 * motion jumps there.
 */
#include "core/MovHelper.h"

#include <algorithm>
#include <cmath>

#include "core/ZvMath.h"

namespace MovHelper {
namespace Easing {
namespace {

constexpr float kPi = Zv::Math::PIf;

// Past the ends (a tween's last frame often overshoots) the argument goes negative; a NaN there
// would poison the caller's value for good, so the curve flattens instead.
float SqrtFloor0(float x) { return std::sqrt(std::max(x, 0.0f)); }

}  // namespace

float Linear(float k) { return k; }

float Quadratic::In(float k) { return k * k; }
float Quadratic::Out(float k) { return k * (2 - k); }
// At k = 0.75 the doubled value is 1.5, the shift makes it 0.5, and -0.5 * (0.5 * -1.5 - 1) gives
// 0.875.
float Quadratic::InOut(float k) {
    k *= 2;
    if (k < 1) return 0.5f * k * k;
    k -= 1;
    return -0.5f * (k * (k - 2) - 1);
}

float Cubic::In(float k) { return k * k * k; }
// The shift moves k to -1..0, where an odd power stays negative, so adding 1 lifts the result to
// 0..1.
float Cubic::Out(float k) {
    k -= 1;
    return k * k * k + 1;
}
float Cubic::InOut(float k) {
    k *= 2;
    if (k < 1) return 0.5f * k * k * k;
    k -= 2;
    return 0.5f * (k * k * k + 2);
}

float Quartic::In(float k) { return k * k * k * k; }
// An even power loses the sign of the shifted k, so it is subtracted from 1 instead of added.
float Quartic::Out(float k) {
    k -= 1;
    return 1 - k * k * k * k;
}
float Quartic::InOut(float k) {
    k *= 2;
    if (k < 1) return 0.5f * k * k * k * k;
    k -= 2;
    return -0.5f * (k * k * k * k - 2);
}

float Quintic::In(float k) { return k * k * k * k * k; }
float Quintic::Out(float k) {
    k -= 1;
    return k * k * k * k * k + 1;
}
float Quintic::InOut(float k) {
    k *= 2;
    if (k < 1) return 0.5f * k * k * k * k * k;
    k -= 2;
    return 0.5f * (k * k * k * k * k + 2);
}

float Sinusoidal::In(float k) { return 1 - std::cos(k * kPi / 2); }
float Sinusoidal::Out(float k) { return std::sin(k * kPi / 2); }
// Half a cosine wave is already symmetric about k = 0.5, so no branch is needed.
float Sinusoidal::InOut(float k) { return 0.5f * (1 - std::cos(kPi * k)); }

// The power alone gives 1/1024 at k = 0, so the start is pinned to exactly 0; Out pins its end for
// the same reason.
float Exponential::In(float k) { return k == 0 ? 0.0f : std::pow(1024.0f, k - 1); }
float Exponential::Out(float k) { return k == 1 ? 1.0f : 1 - std::pow(2.0f, -10 * k); }
float Exponential::InOut(float k) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    k *= 2;
    if (k < 1) return 0.5f * std::pow(1024.0f, k - 1);
    return 0.5f * (-std::pow(2.0f, -10 * (k - 1)) + 2);
}

float Circular::In(float k) { return 1 - SqrtFloor0(1 - k * k); }
float Circular::Out(float k) {
    k -= 1;
    return SqrtFloor0(1 - k * k);
}
float Circular::InOut(float k) {
    k *= 2;
    if (k < 1) return -0.5f * (SqrtFloor0(1 - k * k) - 1);
    k -= 2;
    return 0.5f * (SqrtFloor0(1 - k * k) + 1);
}

// Amplitude 1, so the phase is a quarter period.
float Elastic::In(float k, float period) {
    // With the default period the formula gives about -0.001 here, so the start is pinned to 0.
    // The period is a divisor and must not be 0.
    if (k == 0) return 0;
    if (k == 1) return 1;
    k -= 1;
    return -(std::pow(2.0f, 10 * k) * std::sin((k - period / 4) * (2 * kPi) / period));
}
float Elastic::Out(float k, float period) {
    if (k == 0) return 0;
    if (k == 1) return 1;
    return std::pow(2.0f, -10 * k) * std::sin((k - period / 4) * (2 * kPi) / period) + 1;
}
// Maps k to -1..1 with the middle at 0, where the sine is -1 and both branches give 0.5.
float Elastic::InOut(float k, float period) {
    k *= 2;
    k -= 1;
    if (k < 0) return -0.5f * (std::pow(2.0f, 10 * k) * std::sin((k - period / 4) * (2 * kPi) / period));
    return std::pow(2.0f, -10 * k) * std::sin((k - period / 4) * (2 * kPi) / period) * 0.5f + 1;
}
float Elastic::In(float k) { return In(k, kPeriod); }
float Elastic::Out(float k) { return Out(k, kPeriod); }
float Elastic::InOut(float k) { return InOut(k, kPeriod); }

// Dips below 0 before rising: k = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
float Back::In(float k) { return k * k * ((s + 1) * k - s); }
float Back::Out(float k) {
    k -= 1;
    return k * k * ((s + 1) * k + s) + 1;
}
float Back::InOut(float k) {
    k *= 2;
    if (k < 1) return 0.5f * (k * k * ((s2 + 1) * k - s2));
    k -= 2;
    return 0.5f * (k * k * ((s2 + 1) * k + s2) + 2);
}

float Bounce::In(float k) { return 1 - Out(1 - k); }
// Four arcs of one parabola, each shifted to its own low point and raised so that neighbours meet
// at 1. For k = 0.5 the second arc applies: k becomes about -0.045 and the result is 0.7656.
float Bounce::Out(float k) {
    if (k < 1 / 2.75f) return 7.5625f * k * k;
    if (k < 2 / 2.75f) {
        k -= 1.5f / 2.75f;
        return 7.5625f * k * k + 0.75f;
    }
    if (k < 2.5f / 2.75f) {
        k -= 2.25f / 2.75f;
        return 7.5625f * k * k + 0.9375f;
    }
    k -= 2.625f / 2.75f;
    return 7.5625f * k * k + 0.984375f;
}
float Bounce::InOut(float k) {
    if (k < 0.5f) return In(k * 2) * 0.5f;
    return Out(k * 2 - 1) * 0.5f + 0.5f;
}

}  // namespace Easing

namespace H {

float Get(Easing::EasingType easingType, MovType movType, float k) {
    using Easing::EasingType;
    switch (easingType) {
        case EasingType::Quadratic: return Easing::Quadratic::Get(movType, k);
        case EasingType::Cubic: return Easing::Cubic::Get(movType, k);
        case EasingType::Quartic: return Easing::Quartic::Get(movType, k);
        case EasingType::Quintic: return Easing::Quintic::Get(movType, k);
        case EasingType::Sinusoidal: return Easing::Sinusoidal::Get(movType, k);
        case EasingType::Exponential: return Easing::Exponential::Get(movType, k);
        case EasingType::Circular: return Easing::Circular::Get(movType, k);
        case EasingType::Elastic: return Easing::Elastic::Get(movType, k);
        case EasingType::Back: return Easing::Back::Get(movType, k);
        case EasingType::Bounce: return Easing::Bounce::Get(movType, k);
        default: return k;
    }
}

}  // namespace H

}  // namespace MovHelper
