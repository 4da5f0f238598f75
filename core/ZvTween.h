#pragma once
// Easing curves over time: t elapsed seconds, b start value, c total change, d duration (> 0).
// Each returns b at t = 0 and b + c at t = d; Back and Elastic overshoot in between.

namespace Zv::Tween {

/// Overshoot 1.70158 (1.70158 * 1.525 in EaseInOut).
struct Back {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

/// Bounces at the 1/2.75 breaks, factor 7.5625.
struct Bounce {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

/// Quarter circles; stays finite (no square root of a negative) for t outside 0..d.
struct Circ {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

struct Cubic {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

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

struct Quad {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

struct Quart {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

struct Quint {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

struct Sine {
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

/// Every operation is the straight line c * t / d + b.
struct Linear {
    static float easeNone(float t, float b, float c, float d);
    static float EaseIn(float t, float b, float c, float d);
    static float EaseOut(float t, float b, float c, float d);
    static float EaseInOut(float t, float b, float c, float d);
};

}  // namespace Zv::Tween
