/*
 * Converts points between world, viewport and screen for a perspective camera that looks along its
 * local +z axis. Viewport coordinates run from 0 to 1 across the view, and z carries the depth
 * along the view axis in world units through every conversion, which is what makes the way back
 * possible.
 */
#include "engine/CameraMath.h"

#include <cmath>

namespace engine {
namespace {

// Half extents of the view at depth 1: x and y of a camera-space point divided by its depth.
Vector2 HalfExtentsAtUnitDepth(const CameraView& camera) {
    // The field of view is the full vertical angle in degrees. At 90 degrees on a 1600 by 800
    // screen the half height is tan(45) = 1 and the half width 2.
    const float halfHeight = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    const float aspect = camera.screenHeight > 0 ? camera.screenWidth / camera.screenHeight : 1.0f;
    return {halfHeight * aspect, halfHeight};
}

}  // namespace

Vector3 CameraForward(const CameraView& camera) { return camera.rotation * Vector3(0, 0, 1); }

Vector3 WorldToViewport(const CameraView& camera, const Vector3& world) {
    const Vector3 local = glm::inverse(camera.rotation) * (world - camera.position);
    const Vector2 half = HalfExtentsAtUnitDepth(camera);
    // A point on the camera plane has no projection; a tiny depth keeps the result finite.
    const float depth = std::fabs(local.z) < 1e-20f ? std::copysign(1e-20f, local.z) : local.z;
    // With both half extents 1, the local point (1, 0, 2) lands at x = 0.5 + 0.5 * 1 / 2 = 0.75.
    // The true depth is returned, not the adjusted one; it is negative behind the camera, where x
    // and y come out mirrored.
    return {0.5f + 0.5f * local.x / (depth * half.x), 0.5f + 0.5f * local.y / (depth * half.y), local.z};
}

Vector3 WorldToScreen(const CameraView& camera, const Vector3& world) {
    return ViewportToScreen(camera, WorldToViewport(camera, world));
}

Vector3 ViewportToWorld(const CameraView& camera, const Vector3& viewport) {
    const Vector2 half = HalfExtentsAtUnitDepth(camera);
    const float depth = viewport.z;
    // Undoes WorldToViewport: x = 0.75 at depth 2 gives (1.5 - 1) * 1 * 2 = 1 again.
    const Vector3 local((viewport.x * 2 - 1) * half.x * depth, (viewport.y * 2 - 1) * half.y * depth, depth);
    return camera.position + camera.rotation * local;
}

Vector3 ScreenToWorld(const CameraView& camera, const Vector3& screen) {
    return ViewportToWorld(camera, ScreenToViewport(camera, screen));
}

Vector3 ScreenToViewport(const CameraView& camera, const Vector3& screen) {
    // Needs a screen width and height other than zero.
    return {screen.x / camera.screenWidth, screen.y / camera.screenHeight, screen.z};
}

Vector3 ViewportToScreen(const CameraView& camera, const Vector3& viewport) {
    return {viewport.x * camera.screenWidth, viewport.y * camera.screenHeight, viewport.z};
}

Ray RayThroughViewport(const CameraView& camera, const Vector2& viewport) {
    const Vector2 half = HalfExtentsAtUnitDepth(camera);
    const Vector3 localDirection((viewport.x * 2 - 1) * half.x, (viewport.y * 2 - 1) * half.y, 1);
    // The ray starts on the near plane rather than at the camera, so distances along it are
    // measured from there.
    return {ViewportToWorld(camera, {viewport, camera.nearClip}), glm::normalize(camera.rotation * localDirection)};
}

Ray RayThroughScreen(const CameraView& camera, const Vector2& screen) {
    return RayThroughViewport(camera, {screen.x / camera.screenWidth, screen.y / camera.screenHeight});
}

}  // namespace engine
