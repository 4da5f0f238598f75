#pragma once
// Vector, rotation and colour types of the engine layer, on glm.
// Angles are degrees; Euler rotations apply z, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

/// RGBA, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

/// Rotation from Euler angles in degrees, applied z first, then x, then y.
Quaternion EulerToQuaternion(const Vector3& degrees);
/// Euler angles in degrees (each in [0, 360)) that EulerToQuaternion maps back to q.
Vector3 QuaternionToEuler(const Quaternion& q);
/// Rotation about an axis by an angle in degrees.
Quaternion RotationAbout(float degrees, const Vector3& axis);

inline const Quaternion kIdentityRotation{1, 0, 0, 0};

}  // namespace engine
