#include "engine/Math.h"

#include <cmath>

namespace engine {

Quaternion EulerToQuaternion(const Vector3& degrees) {
    const Quaternion qx = glm::angleAxis(degrees.x * kDeg2Rad, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(degrees.y * kDeg2Rad, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(degrees.z * kDeg2Rad, Vector3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    return w;
}
}  // namespace

Vector3 QuaternionToEuler(const Quaternion& q) {
    // Matrix of R = Ry * Rx * Rz; its (row 1, col 2) entry is -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    const float sinX = -m[2][1];
    float x, y, z;
    if (std::fabs(sinX) > 0.9999f) {
        // Gimbal lock: fold z into y.
        x = std::copysign(90.0f, sinX);
        y = std::atan2(-m[0][2], m[0][0]) * kRad2Deg;
        z = 0;
    } else {
        x = std::asin(sinX) * kRad2Deg;
        y = std::atan2(m[2][0], m[2][2]) * kRad2Deg;
        z = std::atan2(m[0][1], m[1][1]) * kRad2Deg;
    }
    return {Wrap360(x), Wrap360(y), Wrap360(z)};
}

Quaternion RotationAbout(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

}  // namespace engine
