#include "core/ZvTween.h"

namespace Zv::Tween {
namespace {

namespace E = MovHelper::Easing;

// The wobble's period is a fraction of the duration: 0.3 of it, and 0.45 in EaseInOut.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticInOutPeriod = kElasticPeriod * 1.5f;

}  // namespace

// The ends are tested on t itself, before any division: exact, and defined even for d = 0.

float Elastic::EaseIn(float t, float b, float c, float d) {
    return t == 0 ? b : c * E::Elastic::In(t / d, kElasticPeriod) + b;
}
float Elastic::EaseOut(float t, float b, float c, float d) {
    return t == 0 ? b : c * E::Elastic::Out(t / d, kElasticPeriod) + b;
}
float Elastic::EaseInOut(float t, float b, float c, float d) {
    // Unlike the normalised InOut, this one lands exactly on its ends.
    if (t == 0) return b;
    if (t == d) return b + c;
    return c * E::Elastic::InOut(t / d, kElasticInOutPeriod) + b;
}

float Expo::EaseIn(float t, float b, float c, float d) { return t == 0 ? b : c * E::Exponential::In(t / d) + b; }
float Expo::EaseOut(float t, float b, float c, float d) { return t == d ? b + c : c * E::Exponential::Out(t / d) + b; }
float Expo::EaseInOut(float t, float b, float c, float d) {
    if (t == 0) return b;
    if (t == d) return b + c;
    return c * E::Exponential::InOut(t / d) + b;
}

}  // namespace Zv::Tween
