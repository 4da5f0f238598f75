#pragma once
// Easing curves over time: t elapsed seconds, b start value, c total change, d duration (> 0).
// Each returns b at t = 0 and b + c at t = d; Back and Elastic overshoot in between. They are
// the normalised curves of core/MovHelper, stretched over d and c.
#include "core/MovHelper.h"

namespace Zv::Tween {

template <class Normalised>
struct Stretched {
    static float EaseIn(float t, float b, float c, float d) { return c * Normalised::In(t / d) + b; }
    static float EaseOut(float t, float b, float c, float d) { return c * Normalised::Out(t / d) + b; }
    static float EaseInOut(float t, float b, float c, float d) { return c * Normalised::InOut(t / d) + b; }
};

/// Overshoot 1.70158 (1.70158 * 1.525 in EaseInOut).
struct Back : Stretched<MovHelper::Easing::Back> {};
struct Bounce : Stretched<MovHelper::Easing::Bounce> {};
/// Stays finite when t runs past either end.
struct Circ : Stretched<MovHelper::Easing::Circular> {};
struct Cubic : Stretched<MovHelper::Easing::Cubic> {};
struct Quad : Stretched<MovHelper::Easing::Quadratic> {};
struct Quart : Stretched<MovHelper::Easing::Quartic> {};
struct Quint : Stretched<MovHelper::Easing::Quintic> {};
struct Sine : Stretched<MovHelper::Easing::Sinusoidal> {};

/// Amplitude c, period 0.3 d (0.45 d in EaseInOut), phase a quarter period.
struct Elastic {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

/// Powers of 2 with exponent +-10; exactly b at t = 0 and b + c at t = d.
struct Expo {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

/// Every operation is the straight line c * t / d + b.
struct Linear {
    static float easeNone(float t, float b, float c, float d) { return c * t / d + b; }
    static float EaseIn(float t, float b, float c, float d) { return easeNone(t, b, c, d); }
    static float EaseOut(float t, float b, float c, float d) { return easeNone(t, b, c, d); }
    static float EaseInOut(float t, float b, float c, float d) { return easeNone(t, b, c, d); }
};

}  // namespace Zv::Tween
