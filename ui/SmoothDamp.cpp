#include "ui/SmoothDamp.h"

#include <algorithm>

namespace UISmooth {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    if ((target - current > 0.0f) == (result > target)) {
        // Arrived (or already there): stop dead. The velocity is set, not derived as
        // (result - target) / deltaTime, which is 0 / 0 on a frame of no time.
        result = target;
        velocity = 0.0f;
    }
    return result;
}

}  // namespace UISmooth
