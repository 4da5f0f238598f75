#pragma once
// Conversions of a perspective camera between world, screen and viewport points.
// Screen points are pixels from the bottom-left corner, y up; viewport points run 0..1 from the
// bottom-left. The z of a screen or viewport point is the distance along the camera's view
// direction (not along the ray), so z = 0 is the camera plane and negative z lies behind it.
#include "engine/Math.h"

namespace engine {

struct CameraView {
    float fieldOfView = 60;        ///< vertical, degrees
    float nearClip = 0.3f;         ///< world units
    float farClip = 1000;          ///< world units
    Vector3 position{0, 0, -10};
    Quaternion rotation = kIdentityRotation;  ///< identity looks along +z with y up
    float screenWidth = 1280;      ///< pixels
    float screenHeight = 720;      ///< pixels
};

struct Ray {
    Vector3 origin{};
    Vector3 direction{0, 0, 1};    ///< unit length
    Vector3 PointAt(float distance) const { return origin + direction * distance; }
};

Vector3 WorldToScreen(const CameraView& camera, const Vector3& world);
Vector3 WorldToViewport(const CameraView& camera, const Vector3& world);
/// `screen.z` is the depth along the view direction at which the world point lies.
Vector3 ScreenToWorld(const CameraView& camera, const Vector3& screen);
Vector3 ViewportToWorld(const CameraView& camera, const Vector3& viewport);
Vector3 ScreenToViewport(const CameraView& camera, const Vector3& screen);
Vector3 ViewportToScreen(const CameraView& camera, const Vector3& viewport);
/// Ray through a screen pixel, starting on the near plane and running away from the camera.
Ray RayThroughScreen(const CameraView& camera, const Vector2& screen);
Ray RayThroughViewport(const CameraView& camera, const Vector2& viewport);

Vector3 CameraForward(const CameraView& camera);

}  // namespace engine
