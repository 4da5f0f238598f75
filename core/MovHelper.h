#pragma once
// Normalised easing curves over k in 0..1 (0 at 0, 1 at 1), and a dispatcher over curve and
// direction for data-driven callers.

namespace MovHelper {

enum class MovType : int { In = 0, Out = 1, InOut = 2, Invalid = 3 };

/// Nothing uses it; kept for data that names it.
enum class FuncType : int { Easing = 0, Count = 1 };

namespace Easing {

enum class EasingType : int {
    Linear = 0,
    Quadratic = 1,
    Cubic = 2,
    Quartic = 3,
    Quintic = 4,
    Sinusoidal = 5,
    Exponential = 6,
    Circular = 7,
    Elastic = 8,
    Back = 9,
    Bounce = 10,
};

/// Returns k.
float Linear(float k);

/// Each curve class has In, Out and InOut; Get(mType, k) picks one of them by mType and returns
/// k unchanged for any other value.
template <class Curve>
struct Directions {
    static float Get(MovType mType, float k) {
        switch (mType) {
            case MovType::In: return Curve::In(k);
            case MovType::Out: return Curve::Out(k);
            case MovType::InOut: return Curve::InOut(k);
            default: return k;
        }
    }
};

struct Quadratic : Directions<Quadratic> {
    static float In(float k);
    static float Out(float k);
    static float InOut(float k);
};

struct Cubic : Directions<Cubic> {
    static float In(float k);
    static float Out(float k);
    static float InOut(float k);
};

struct Quartic : Directions<Quartic> {
    static float In(float k);
    static float Out(float k);
    static float InOut(float k);
};

struct Quintic : Directions<Quintic> {
    static float In(float k);
    static float Out(float k);
    static float InOut(float k);
};

struct Sinusoidal : Directions<Sinusoidal> {
    static float In(float k);
    static float Out(float k);
    static float InOut(float k);
};

/// Exactly 0 at k = 0 and 1 at k = 1.
struct Exponential : Directions<Exponential> {
    static float In(float k);
    static float Out(float k);
    static float InOut(float k);
};

/// Stays finite (no square root of a negative) for k outside 0..1.
struct Circular : Directions<Circular> {
    static float In(float k);
    static float Out(float k);
    static float InOut(float k);
};

/// Amplitude 1, period 0.4, phase 0.1; InOut is about -0.0005 at 0 and 1.0005 at 1.
struct Elastic : Directions<Elastic> {
    static constexpr float kPeriod = 0.4f;

    static float In(float k);
    static float Out(float k);
    static float InOut(float k);

    /// The same wobble with another period (a fraction of the whole run); the phase stays a
    /// quarter period.
    static float In(float k, float period);
    static float Out(float k, float period);
    static float InOut(float k, float period);
};

/// Overshoot s, and s2 = s * 1.525 in InOut.
struct Back : Directions<Back> {
    static constexpr float s = 1.70158f;
    static constexpr float s2 = s * 1.525f;

    static float In(float k);
    static float Out(float k);
    static float InOut(float k);
};

/// In(k) = 1 - Out(1 - k).
struct Bounce : Directions<Bounce> {
    static float In(float k);
    static float Out(float k);
    static float InOut(float k);
};

}  // namespace Easing

namespace H {

/// The curve named by easingType in direction movType; k unchanged for Linear and for values
/// outside the enumeration.
float Get(Easing::EasingType easingType, MovType movType, float k);

}  // namespace H

}  // namespace MovHelper
