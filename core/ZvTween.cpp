#include "core/ZvTween.h"

#include <algorithm>
#include <cmath>

#include "core/ZvMath.h"

namespace Zv::Tween {
namespace {

constexpr float kPi = Math::PIf;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Rounding never takes the argument below 0 inside 0..d; outside it, a NaN would poison the
// caller's position for good, so the curve flattens instead.
float SqrtFloor0(float x) { return std::sqrt(std::max(x, 0.0f)); }

}  // namespace

// Back -----------------------------------------------------------------------------------------

float Back::EaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * ((kBack + 1) * t - kBack) + b;
}

float Back::EaseOut(float t, float b, float c, float d) {
    t = t / d - 1;
    return c * (t * t * ((kBack + 1) * t + kBack) + 1) + b;
}

float Back::EaseInOut(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * (t * t * ((kBackInOut + 1) * t - kBackInOut)) + b;
    t -= 2;
    return c / 2 * (t * t * ((kBackInOut + 1) * t + kBackInOut) + 2) + b;
}

// Bounce ---------------------------------------------------------------------------------------

float Bounce::EaseOut(float t, float b, float c, float d) {
    t /= d;
    if (t < 1 / 2.75f) return c * (7.5625f * t * t) + b;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return c * (7.5625f * t * t + 0.75f) + b;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return c * (7.5625f * t * t + 0.9375f) + b;
    }
    t -= 2.625f / 2.75f;
    return c * (7.5625f * t * t + 0.984375f) + b;
}

float Bounce::EaseIn(float t, float b, float c, float d) { return c - EaseOut(d - t, 0, c, d) + b; }

float Bounce::EaseInOut(float t, float b, float c, float d) {
    if (t < d / 2) return EaseIn(t * 2, 0, c, d) * 0.5f + b;
    return EaseOut(t * 2 - d, 0, c, d) * 0.5f + c * 0.5f + b;
}

// Circ -----------------------------------------------------------------------------------------

float Circ::EaseIn(float t, float b, float c, float d) {
    t /= d;
    return -c * (SqrtFloor0(1 - t * t) - 1) + b;
}

float Circ::EaseOut(float t, float b, float c, float d) {
    t = t / d - 1;
    return c * SqrtFloor0(1 - t * t) + b;
}

float Circ::EaseInOut(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return -c / 2 * (SqrtFloor0(1 - t * t) - 1) + b;
    t -= 2;
    return c / 2 * (SqrtFloor0(1 - t * t) + 1) + b;
}

// Cubic ----------------------------------------------------------------------------------------

float Cubic::EaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t + b;
}

float Cubic::EaseOut(float t, float b, float c, float d) {
    t = t / d - 1;
    return c * (t * t * t + 1) + b;
}

float Cubic::EaseInOut(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}

// Elastic --------------------------------------------------------------------------------------

float Elastic::EaseIn(float t, float b, float c, float d) {
    if (t == 0) return b;
    t /= d;
    if (t == 1) return b + c;
    const float p = d * 0.3f;
    const float a = c;
    const float s = p / 4;
    t -= 1;
    return -(a * std::pow(2.0f, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
}

float Elastic::EaseOut(float t, float b, float c, float d) {
    if (t == 0) return b;
    t /= d;
    if (t == 1) return b + c;
    const float p = d * 0.3f;
    const float a = c;
    const float s = p / 4;
    return a * std::pow(2.0f, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
}

float Elastic::EaseInOut(float t, float b, float c, float d) {
    if (t == 0) return b;
    t /= d / 2;
    if (t == 2) return b + c;
    const float p = d * (0.3f * 1.5f);
    const float a = c;
    const float s = p / 4;
    t -= 1;
    if (t < 0) return -0.5f * (a * std::pow(2.0f, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
    return a * std::pow(2.0f, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * 0.5f + c + b;
}

// Expo -----------------------------------------------------------------------------------------

float Expo::EaseIn(float t, float b, float c, float d) {
    return t == 0 ? b : c * std::pow(2.0f, 10 * (t / d - 1)) + b;
}

float Expo::EaseOut(float t, float b, float c, float d) {
    return t == d ? b + c : c * (-std::pow(2.0f, -10 * t / d) + 1) + b;
}

float Expo::EaseInOut(float t, float b, float c, float d) {
    if (t == 0) return b;
    if (t == d) return b + c;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2.0f, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (-std::pow(2.0f, -10 * t) + 2) + b;
}

// Linear ---------------------------------------------------------------------------------------

float Linear::easeNone(float t, float b, float c, float d) { return c * t / d + b; }
float Linear::EaseIn(float t, float b, float c, float d) { return c * t / d + b; }
float Linear::EaseOut(float t, float b, float c, float d) { return c * t / d + b; }
float Linear::EaseInOut(float t, float b, float c, float d) { return c * t / d + b; }

// Quad -----------------------------------------------------------------------------------------

float Quad::EaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t + b;
}

float Quad::EaseOut(float t, float b, float c, float d) {
    t /= d;
    return -c * t * (t - 2) + b;
}

float Quad::EaseInOut(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

// Quart ----------------------------------------------------------------------------------------

float Quart::EaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t * t + b;
}

float Quart::EaseOut(float t, float b, float c, float d) {
    t = t / d - 1;
    return -c * (t * t * t * t - 1) + b;
}

float Quart::EaseInOut(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t + b;
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}

// Quint ----------------------------------------------------------------------------------------

float Quint::EaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t * t * t + b;
}

float Quint::EaseOut(float t, float b, float c, float d) {
    t = t / d - 1;
    return c * (t * t * t * t * t + 1) + b;
}

float Quint::EaseInOut(float t, float b, float c, float d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}

// Sine -----------------------------------------------------------------------------------------

float Sine::EaseIn(float t, float b, float c, float d) { return -c * std::cos(t / d * (kPi / 2)) + c + b; }

float Sine::EaseOut(float t, float b, float c, float d) { return c * std::sin(t / d * (kPi / 2)) + b; }

float Sine::EaseInOut(float t, float b, float c, float d) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }

}  // namespace Zv::Tween
