/*
 * Checks the conversions between world, screen and viewport points and the rays cast through
 * screen points. Screen points are in pixels and viewport points run from 0 to 1, both from the
 * bottom-left. Their z carries the depth along the view direction, which the way back to the world
 * needs, so the round trips feed one conversion's result straight into its inverse.
 */
#include "engine/CameraMath.h"

#include <gtest/gtest.h>

namespace {

using engine::CameraView;
using engine::Vector2;
using engine::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The camera sits on the -z axis and looks along +z, so the world origin lies exactly distance
// units ahead, at the middle of the screen.
CameraView ArenaCamera(float distance) {
    CameraView camera;
    camera.position = {0, 0, -distance};
    camera.screenWidth = 1280;
    camera.screenHeight = 720;
    return camera;
}

TEST(CameraMath, ScreenCentreAtCameraDistanceIsTheWorldOrigin) {
    const CameraView camera = ArenaCamera(75);
    ExpectNear(engine::ScreenToWorld(camera, {640, 360, 75}), {0, 0, 0}, 1e-4f);
    ExpectNear(engine::WorldToScreen(camera, {0, 0, 0}), {640, 360, 75}, 1e-3f);
    ExpectNear(engine::WorldToViewport(camera, {0, 0, 0}), {0.5f, 0.5f, 75}, 1e-6f);
}

TEST(CameraMath, ScreenAxesFollowTheWorldAndFieldOfViewIsVertical) {
    CameraView camera;
    camera.position = {0, 0, 0};
    camera.fieldOfView = 90;  // the view's half height equals the depth
    camera.screenWidth = 200;
    camera.screenHeight = 100;
    // Top edge, right edge (aspect 2), origin bottom-left, y up, x right.
    ExpectNear(engine::WorldToViewport(camera, {0, 4, 4}), {0.5f, 1, 4}, 1e-5f);
    // At depth 4 the half height is 4, and the aspect of 200 / 100 = 2 makes the half width 8, so
    // x = 8 is the right edge.
    ExpectNear(engine::WorldToViewport(camera, {8, 0, 4}), {1, 0.5f, 4}, 1e-5f);
    ExpectNear(engine::WorldToScreen(camera, {-8, -4, 4}), {0, 0, 4}, 1e-3f);
    // z is depth along the view direction, not distance to the camera.
    EXPECT_NEAR(engine::WorldToScreen(camera, {3, 0, 4}).z, 4, 1e-6f);
    EXPECT_LT(engine::WorldToScreen(camera, {0, 0, -2}).z, 0);  // behind the camera
}

TEST(CameraMath, RotatedCameraLooksAlongItsRotatedForward) {
    CameraView camera;
    camera.position = {1, 2, 3};
    camera.rotation = engine::EulerToQuaternion({0, 90, 0});  // turned right: looks along +x
    ExpectNear(engine::CameraForward(camera), {1, 0, 0}, 1e-6f);
    // The point is 6 - 1 = 5 units ahead along +x, with no sideways offset, so it lands in the
    // centre at depth 5.
    ExpectNear(engine::WorldToViewport(camera, {6, 2, 3}), {0.5f, 0.5f, 5}, 1e-5f);
    // World -z is now to the camera's right.
    EXPECT_GT(engine::WorldToViewport(camera, {6, 2, 0}).x, 0.5f);
}

TEST(CameraMath, WorldScreenWorldRoundTrips) {
    struct Case { Vector3 position; Vector3 euler; float fov; float width, height; };
    const Case cameras[] = {
        {{0, 0, -75}, {0, 0, 0}, 60, 1280, 720},
        {{5, -3, -40}, {20, -35, 10}, 45, 720, 1280},
        {{0, 30, 0}, {90, 0, 0}, 75, 1920, 1080},  // looking straight down
    };
    const Vector3 points[] = {{0, 0, 0}, {12, -7, 3}, {-30, 18, 25}, {4, 100, 60}};
    for (const Case& c : cameras) {
        CameraView camera;
        camera.position = c.position;
        camera.rotation = engine::EulerToQuaternion(c.euler);
        camera.fieldOfView = c.fov;
        camera.screenWidth = c.width;
        camera.screenHeight = c.height;
        for (const Vector3& p : points) {
            const Vector3 screen = engine::WorldToScreen(camera, p);
            // Points not beyond the near plane are left out. For the camera at height 30 looking
            // down, the point at height 100 has depth 30 - 100 = -70.
            if (screen.z <= camera.nearClip) continue;
            ExpectNear(engine::ScreenToWorld(camera, screen), p, 1e-3f);
            ExpectNear(engine::ViewportToWorld(camera, engine::WorldToViewport(camera, p)), p, 1e-3f);
        }
    }
}

TEST(CameraMath, ScreenPointRayStartsOnNearPlaneAndPassesThroughThePoint) {
    CameraView camera = ArenaCamera(75);
    camera.rotation = engine::EulerToQuaternion({5, -10, 0});
    const Vector3 target{14, -9, 2};
    const Vector3 screen = engine::WorldToScreen(camera, target);
    const engine::Ray ray = engine::RayThroughScreen(camera, {screen.x, screen.y});
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-6f);
    EXPECT_NEAR(engine::WorldToScreen(camera, ray.origin).z, camera.nearClip, 1e-4f);
    // The ray is given no depth. As its direction has unit length, this dot product is the
    // distance to the spot nearest the target, which must be the target itself.
    const float along = glm::dot(target - ray.origin, ray.direction);
    EXPECT_GT(along, 0);
    ExpectNear(ray.PointAt(along), target, 1e-3f);

    const engine::Ray centre = engine::RayThroughScreen(ArenaCamera(75), {640, 360});
    ExpectNear(centre.direction, {0, 0, 1}, 1e-6f);
    // The origin lies one near-clip distance, 0.3 by default, ahead of the camera: -75 + 0.3 =
    // -74.7.
    ExpectNear(centre.origin, {0, 0, -75 + 0.3f}, 1e-5f);
}

}  // namespace
