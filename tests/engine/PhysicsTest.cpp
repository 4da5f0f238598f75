/*
 * Checks the physics world directly through its handles, without scene objects: ray casts, sphere
 * overlaps, trigger contacts, handle lifetime and motion. Bodies carry velocity and pose,
 * colliders carry shape, layer and trigger flag, and a collider given a body takes its place from
 * it. Queries answer from the current state at once, while motion and trigger enters come out of
 * Step and are read after it. Expected values are worked out by hand from the shapes and the fixed
 * step, so a change to the step length or to the body defaults can break numbers far from the
 * change.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace engine::physics;
using engine::Quaternion;
using engine::Vector3;

// The expectations below count on 0.02 s: a speed of 100 covers 2 units per step, and 50 steps
// make one second.
constexpr float kDt = kDefaultFixedStep;

// A world without gravity unless a test asks for it, and short ways to place things in it.
class PhysicsTest : public ::testing::Test {
protected:
    // With no gravity a body moves only as its velocity or a move call says, so positions can be
    // worked out step by step.
    PhysicsWorld world{WorldDesc{.gravity = {0, 0, 0}}};

    // Makes a collider without a body: the body handle in the description stays empty, so the pose
    // is taken as a world pose and no step moves it.
    ColliderHandle Static(const Shape& shape, Vector3 position, Quaternion rotation = engine::kIdentityRotation,
                          Vector3 scale = {1, 1, 1}, int layer = 0, bool trigger = false) {
        ColliderDesc desc;
        desc.shape = shape;
        desc.pose = {position, rotation, scale};
        desc.layer = layer;
        desc.trigger = trigger;
        return world.CreateCollider(desc);
    }

    ColliderHandle Trigger(const Shape& shape, Vector3 position, Quaternion rotation = engine::kIdentityRotation) {
        return Static(shape, position, rotation, {1, 1, 1}, 0, true);
    }

    // A body carrying one collider at its origin.
    BodyHandle Mover(const Shape& shape, Vector3 position, bool trigger = false, bool kinematic = false,
                     ColliderHandle* collider = nullptr, Quaternion rotation = engine::kIdentityRotation) {
        const BodyHandle body = world.CreateBody({.position = position, .rotation = rotation, .kinematic = kinematic});
        ColliderDesc desc;
        desc.shape = shape;
        // With a body set, the pose counts from the body instead of the world. It is left at its
        // default here, which puts the collider at the body's origin.
        desc.body = body;
        desc.trigger = trigger;
        const ColliderHandle c = world.CreateCollider(desc);
        // The collider handle is handed out only on request; callers that compare trigger pairs
        // need it, others pass nothing.
        if (collider) *collider = c;
        return body;
    }

    // Advances the world by one step and returns a copy of that step's enters, so the result
    // outlasts later steps. Because a call moves time on, calling it twice gives two different
    // steps, which several tests use to show that a lasting overlap is not reported again.
    std::vector<TriggerPair> StepEnters() {
        world.Step(kDt);
        return world.TriggerEnters();
    }
};

// ---- ray casts ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastAgainstEachShapeKind) {
    // Turns the box's local x axis onto the world z axis. A box 4 long in x then reaches 2 towards
    // the ray, so its face is at z = 10 - 2 = 8.
    const Quaternion turnedY = engine::RotationAbout(90, {0, 1, 0});
    // One shape against one ray. The direction need not have unit length, and distance and normal
    // are not looked at when a miss is expected.
    struct Case {
        const char* name;
        Shape shape;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
        Vector3 origin, direction;
        float maxDistance;
        bool hit;
        float distance;
        Vector3 normal;
    };
    // A sphere's radius grows by the largest scale: 1 * 3 puts the surface at 10 - 3 = 7. Its
    // offset scales too: centre 10 + 1 * 2 = 12, radius 2, hit at 10. A capsule's height includes
    // its caps, so height 6 with radius 1 ends 3 from the centre, and its cap centres lie at 2.
    // The ray at (0.9, 2.9) is therefore 0.9 off a cap centre on both axes, about 1.27 away, and
    // misses, though it would hit a box of that size. A ray that starts inside a shape reports no
    // hit.
    const Case cases[] = {
        {"sphere", Shape::Sphere(2), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 100, true, 8, {0, 0, -1}},
        {"sphere grazed", Shape::Sphere(2), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {2, 0, 0}, {0, 0, 1}, 100, true, 10, {1, 0, 0}},
        {"sphere missed", Shape::Sphere(2), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {2.01f, 0, 0}, {0, 0, 1}, 100, false, 0, {}},
        {"sphere scaled by its largest axis", Shape::Sphere(1), {0, 0, 10}, engine::kIdentityRotation, {1, 3, 2}, {0, 0, 0}, {0, 0, 5}, 100, true, 7, {0, 0, -1}},
        {"sphere offset centre, scaled", Shape::Sphere(1, {0, 0, 1}), {0, 0, 10}, engine::kIdentityRotation, {2, 2, 2}, {0, 0, 0}, {0, 0, 1}, 100, true, 10, {0, 0, -1}},
        {"sphere behind", Shape::Sphere(2), {0, 0, -10}, engine::kIdentityRotation, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 100, false, 0, {}},
        {"sphere from inside", Shape::Sphere(2), {0, 0, 0.5f}, engine::kIdentityRotation, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 100, false, 0, {}},
        {"sphere at exactly max distance", Shape::Sphere(2), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 8, true, 8, {0, 0, -1}},
        {"sphere just beyond max distance", Shape::Sphere(2), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 7.99f, false, 0, {}},
        {"capsule side", Shape::Capsule(1, 6), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {0, 1.5f, 0}, {0, 0, 1}, 100, true, 9, {0, 0, -1}},
        {"capsule cap from above", Shape::Capsule(1, 6), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {0, 10, 10}, {0, -1, 0}, 100, true, 7, {0, 1, 0}},
        {"capsule beside its cap", Shape::Capsule(1, 6), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {0.9f, 2.9f, 0}, {0, 0, 1}, 100, false, 0, {}},
        {"capsule along z", Shape::Capsule(1, 6, 2), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 100, true, 7, {0, 0, -1}},
        {"capsule scaled", Shape::Capsule(1, 6), {0, 0, 10}, engine::kIdentityRotation, {2, 0.5f, 1}, {0, 0, 0}, {0, 0, 1}, 100, true, 8, {0, 0, -1}},
        {"capsule rotated onto x", Shape::Capsule(1, 6), {0, 0, 10}, engine::RotationAbout(90, {0, 0, 1}), {1, 1, 1}, {-10, 0, 10}, {1, 0, 0}, 100, true, 7, {-1, 0, 0}},
        {"box face", Shape::Box({2, 2, 2}), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {0.5f, -0.5f, 0}, {0, 0, 1}, 100, true, 9, {0, 0, -1}},
        {"box scaled", Shape::Box({2, 2, 2}), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 3}, {0, 0, 0}, {0, 0, 1}, 100, true, 7, {0, 0, -1}},
        {"box from the side", Shape::Box({2, 2, 2}), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {5, 0, 10}, {-1, 0, 0}, 100, true, 4, {1, 0, 0}},
        {"long box, unrotated", Shape::Box({4, 0.5f, 0.5f}), {0, 0, 10}, engine::kIdentityRotation, {1, 1, 1}, {1.5f, 0, 0}, {0, 0, 1}, 100, true, 9.75f, {0, 0, -1}},
        {"long box turned away", Shape::Box({4, 0.5f, 0.5f}), {0, 0, 10}, turnedY, {1, 1, 1}, {1.5f, 0, 0}, {0, 0, 1}, 100, false, 0, {}},
        {"long box turned onto the ray", Shape::Box({4, 0.5f, 0.5f}), {0, 0, 10}, turnedY, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 100, true, 8, {0, 0, -1}},
        {"box from inside", Shape::Box({2, 2, 2}), {0, 0, 0}, engine::kIdentityRotation, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 100, false, 0, {}},
    };
    for (const Case& c : cases) {
        // A world per case holds a single collider, so a hit can only come from the shape under
        // test. The world is never stepped, so gravity plays no part.
        PhysicsWorld w(WorldDesc{});
        w.CreateCollider({.shape = c.shape, .pose = {c.position, c.rotation, c.scale}});
        RayHit hit;
        ASSERT_EQ(w.Raycast(c.origin, c.direction, c.maxDistance, kAllLayers, hit), c.hit) << c.name;
        // After an expected miss the hit record holds nothing to compare.
        if (!c.hit) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        // Distance is measured in world units, not in multiples of the direction passed in: the
        // case with direction (0, 0, 5) expects 7, not 1.4.
        const Vector3 unit = glm::normalize(c.direction);
        EXPECT_NEAR(glm::length(hit.point - (c.origin + unit * c.distance)), 0, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-4f) << c.name;
    }
}

TEST_F(PhysicsTest, RaycastTakesTheNearestHitOnTheMaskedLayers) {
    // Only the addresses of these matter. They serve as distinct user data, so a hit that carries
    // another collider's data is noticed.
    int far = 0, near = 0, middle = 0;
    // Created in the order 30, 10, 20, so that neither the first nor the last collider made is the
    // nearest. A search that stops at its first hit would fail.
    const ColliderHandle c30 = world.CreateCollider({.shape = Shape::Sphere(1), .pose = {{0, 0, 30}}, .layer = 5, .userData = &far, .objectId = 30});
    const ColliderHandle c10 = world.CreateCollider({.shape = Shape::Sphere(1), .pose = {{0, 0, 10}}, .layer = 3, .userData = &near, .objectId = 10});
    const ColliderHandle c20 = world.CreateCollider({.shape = Shape::Box({2, 2, 2}), .pose = {{0, 0, 20}}, .layer = 31, .userData = &middle, .objectId = 20});
    struct Case { LayerMask mask; ColliderHandle expected; float distance; };
    // Each shape reaches 1 towards the ray, so the distances are 10 - 1, 20 - 1 and 30 - 1. Layer
    // 31 is included because it uses the top bit of a 32-bit mask.
    const Case cases[] = {
        {kAllLayers, c10, 9},
        {LayerBit(5) | LayerBit(31), c20, 19},
        {LayerBit(5), c30, 29},
    };
    for (const Case& c : cases) {
        RayHit hit;
        ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, c.mask, hit)) << c.mask;
        EXPECT_EQ(hit.collider, c.expected);
        EXPECT_EQ(hit.distance, c.distance);
        EXPECT_EQ(hit.objectId, world.GetColliderObjectId(c.expected));
        EXPECT_EQ(hit.userData, world.GetColliderUserData(c.expected));
    }
    RayHit hit;
    // No collider is on layer 4, and a mask of 0 selects no layer at all; both end as plain
    // misses.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, LayerBit(4), hit));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, 0, hit));
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 100, kAllLayers, hit));  // no direction
}

TEST_F(PhysicsTest, QueriesSeeOnlyEnabledCollidersOfActiveObjects) {
    const ColliderHandle front = Static(Shape::Sphere(1), {0, 0, 10});
    // The farther sphere is a trigger, so the same ray shows both what happens when the front one
    // is skipped and whether triggers count.
    const ColliderHandle back = Static(Shape::Sphere(1), {0, 0, 20}, engine::kIdentityRotation, {1, 1, 1}, 0, true);
    std::vector<ColliderHandle> found;
    RayHit hit;
    // Reduces a cast to the collider it hit, or to an empty handle on a miss, so that hits and
    // misses can be compared in the same way.
    auto rayHits = [&]() { return world.Raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit) ? hit.collider : ColliderHandle{}; };

    world.SetColliderEnabled(front, false);
    EXPECT_EQ(rayHits(), back);  // triggers are hit by default
    EXPECT_EQ(world.SphereOverlap({0, 0, 10}, 2, kAllLayers, found), 0);
    world.SetColliderEnabled(front, true);
    // Enabled and active are separate switches, and a collider must have both on to be found. This
    // turns off the second while the first stays on.
    world.SetColliderActive(front, false);
    EXPECT_EQ(rayHits(), back);
    world.SetColliderActive(front, true);
    EXPECT_EQ(rayHits(), front);
    EXPECT_EQ(world.SphereOverlap({0, 0, 10}, 2, kAllLayers, found), 1);

    world.SetColliderActive(front, false);
    // Triggers are now left out, and with the front sphere inactive nothing remains for the ray.
    // Despite the name, the setting also governs sphere overlaps, as the zero count around the
    // trigger shows.
    world.SetRaysHitTriggers(false);
    EXPECT_EQ(rayHits(), ColliderHandle{});
    EXPECT_EQ(world.SphereOverlap({0, 0, 20}, 2, kAllLayers, found), 0);
    // Triggers count again from here, so the final miss comes from the destroyed collider and the
    // inactive front one, not from the setting.
    world.DestroyCollider(back);
    world.SetRaysHitTriggers(true);
    EXPECT_EQ(rayHits(), ColliderHandle{});
}

TEST_F(PhysicsTest, AttachedCollidersFollowTheirBodyAtOnce) {
    const BodyHandle body = world.CreateBody({.position = {0, 0, 10}});
    // A child collider one unit to the body's right, on the body's turned axes.
    const ColliderHandle c = world.CreateCollider({.shape = Shape::Sphere(0.5f), .pose = {{1, 0, 0}}, .body = body});
    world.SetRotation(body, engine::RotationAbout(90, {0, 1, 0}));  // right now points along -z
    RayHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.collider, c);
    // The turn brings the sphere to z = 10 - 1 = 9, and its radius of 0.5 gives 8.5. No step has
    // run, so setting a rotation must update attached colliders by itself.
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    world.SetPosition(body, {0, 5, 10});
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit));
    // At this moment the sphere is at (0, 5, 9). Detaching keeps that world pose, which is why the
    // last ray, cast at height 5, still hits after the body has gone to the origin.
    ASSERT_TRUE(world.DetachCollider(c));
    world.SetPosition(body, {0, 0, 0});  // a detached collider stays where it was
    EXPECT_TRUE(world.Raycast({0, 5, 0}, {0, 0, 1}, 100, kAllLayers, hit));
}

// ---- sphere overlaps ---------------------------------------------------------------------------

TEST_F(PhysicsTest, OverlapSphereCountsTheBoundaryAsInside) {
    struct Case { const char* name; Shape shape; Vector3 position; bool inside; };
    // A blast of radius 48 at the origin; each shape's nearest surface point is at 48 or just past it.
    const Case cases[] = {
        {"ball touching", Shape::Sphere(1), {49, 0, 0}, true},
        {"ball just outside", Shape::Sphere(1), {49.01f, 0, 0}, false},
        {"ball far inside", Shape::Sphere(1), {0, 40, 0}, true},
        {"box face touching", Shape::Box({2, 2, 2}), {0, 0, -49}, true},
        {"box just outside", Shape::Box({2, 2, 2}), {0, 0, -49.01f}, false},
        // Nearest corner at (34, 34): 48.08 away, though the bounding ball reaches within 48.
        {"box corner outside", Shape::Box({2, 2, 2}), {35, 35, 0}, false},
        {"box corner inside", Shape::Box({2, 2, 2}), {34.6f, 34.6f, 0}, true},
        {"capsule cap touching", Shape::Capsule(1, 4, 0), {50, 0, 0}, true},
        {"capsule just outside", Shape::Capsule(1, 4, 0), {50.01f, 0, 0}, false},
        {"capsule side touching", Shape::Capsule(1, 4, 0), {0, 49, 0}, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld w(WorldDesc{});
        w.CreateCollider({.shape = c.shape, .pose = {c.position}});
        std::vector<ColliderHandle> found;
        EXPECT_EQ(w.SphereOverlap({0, 0, 0}, 48, kAllLayers, found), c.inside ? 1 : 0) << c.name;
    }
}

TEST_F(PhysicsTest, OverlapSphereFiltersByLayerAndReusesTheBuffer) {
    const ColliderHandle a = Static(Shape::Sphere(1), {3, 0, 0}, engine::kIdentityRotation, {1, 1, 1}, 2);
    const ColliderHandle b = Static(Shape::Box({1, 1, 1}), {-3, 0, 0}, engine::kIdentityRotation, {1, 1, 1}, 7);
    Static(Shape::Sphere(1), {30, 0, 0}, engine::kIdentityRotation, {1, 1, 1}, 2);
    // Starts with a handle that names nothing in this world, so a query that appends instead of
    // replacing would be caught.
    std::vector<ColliderHandle> found{ColliderHandle{99, 99}};
    found.reserve(16);
    const auto capacity = found.capacity();
    EXPECT_EQ(world.SphereOverlap({0, 0, 0}, 5, kAllLayers, found), 2);
    // The comparison is sensitive to order: the results must come out as a, then b, which is the
    // order they were created in.
    EXPECT_EQ(found, (std::vector<ColliderHandle>{a, b}));
    EXPECT_EQ(world.SphereOverlap({0, 0, 0}, 5, LayerBit(7), found), 1);
    EXPECT_EQ(found, (std::vector<ColliderHandle>{b}));
    // Both results fit the reserved room, so the queries must not give the buffer up or allocate
    // again; callers can keep one vector for repeated use.
    EXPECT_EQ(found.capacity(), capacity);
}

// ---- trigger contacts --------------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerEnterIsReportedOncePerMeeting) {
    // The zone reaches 2 from its centre and the ball 1, so they touch while the ball's x is
    // between -3 and 3.
    const ColliderHandle zone = Trigger(Shape::Box({4, 4, 4}), {0, 0, 0});
    ColliderHandle ball;
    const BodyHandle body = Mover(Shape::Sphere(1), {-10, 0, 0}, false, false, &ball);
    world.SetVelocity(body, {100, 0, 0});  // 2 units per step: reaches the zone in the 4th step

    std::vector<int> enterSteps;
    // The ball goes -8, -6, -4, -2 and so enters in step 4, then rests at 0 from step 5 to 11.
    // Leaving takes it to -16 by step 19. Turned round in step 20, it reaches -4 in step 25 and -2
    // in step 26, the second enter. A velocity is set before the step of the same number runs.
    for (int step = 1; step <= 30; ++step) {
        if (step == 6) world.SetVelocity(body, {0, 0, 0});     // rest inside for a while
        if (step == 12) world.SetVelocity(body, {-100, 0, 0}); // leave to the left
        if (step == 20) world.SetVelocity(body, {100, 0, 0});  // and come back
        for (const TriggerPair& p : StepEnters()) {
            EXPECT_EQ(p, (TriggerPair{zone, ball}));
            enterSteps.push_back(step);
        }
    }
    EXPECT_EQ(enterSteps, (std::vector<int>{4, 26}));  // touching from x = -3 on: steps 4 and 26
}

TEST_F(PhysicsTest, FastBodyCannotTunnelThroughTriggersOfAnyShape) {
    // Each mover crosses 40 units in one step past a trigger about 2 units across.
    const Shape movers[] = {Shape::Sphere(0.5f), Shape::Capsule(0.25f, 2), Shape::Box({1, 0.5f, 0.5f})};
    const Shape zones[] = {Shape::Sphere(1), Shape::Capsule(0.5f, 3, 2), Shape::Box({0.2f, 2, 2})};
    // Mover and zone are both tilted about three axes, so the sweep has to handle shapes that do
    // not line up with the world or with the path.
    const Quaternion tilt = engine::EulerToQuaternion({10, 30, 45});
    for (int m = 0; m < 3; ++m) {
        for (int z = 0; z < 3; ++z) {
            // The offset of 6 is more than the two shapes can reach together, so a sweep that is
            // too generous shows up as a false enter.
            for (const float offset : {0.0f, 6.0f}) {  // through the middle, and well past it
                PhysicsWorld w(WorldDesc{.gravity = {0, 0, 0}});
                const ColliderHandle zone = w.CreateCollider({.shape = zones[z], .pose = {{0, 0, 0}, tilt}, .trigger = true});
                // 2000 * 0.02 = 40 units in one step, from x = -20 to x = 20. Neither end touches
                // the zone, so a check of the end positions alone would find nothing.
                const BodyHandle body = w.CreateBody({.position = {-20, offset, 0}, .rotation = tilt, .velocity = {2000, 0, 0}});
                w.CreateCollider({.shape = movers[m], .body = body});
                w.Step(kDt);
                const std::string name = "mover " + std::to_string(m) + " zone " + std::to_string(z) + " offset " + std::to_string(offset);
                ASSERT_NEAR(w.GetPosition(body).x, 20, 1e-3f) << name;
                // Stops the test on a wrong count, which also guards the access to the first
                // element below.
                ASSERT_EQ(w.TriggerEnters().size(), offset == 0 ? 1u : 0u) << name;
                if (offset == 0) {
                    EXPECT_EQ(w.TriggerEnters()[0].trigger, zone) << name;
                }
                // The mover ended the last step clear of the zone, so that overlap must count as
                // over; otherwise the way back would go unreported.
                w.SetVelocity(body, {-2000, 0, 0});  // back through it: a second meeting
                w.Step(kDt);
                EXPECT_EQ(w.TriggerEnters().size(), offset == 0 ? 1u : 0u) << name;
            }
        }
    }
}

TEST_F(PhysicsTest, KinematicMovesSweepButTeleportsDoNot) {
    const ColliderHandle zone = Trigger(Shape::Sphere(1), {0, 0, 0});
    ColliderHandle blade;
    const BodyHandle slicer = Mover(Shape::Sphere(0.5f), {-30, 0, 0}, true, true, &blade);
    // The path passes the zone's centre at a height of about 0.25, well inside the combined radius
    // of 1.5.
    world.MoveTo(slicer, {30, 0.5f, 0});  // the finger crossed the arena in one frame
    EXPECT_EQ(world.GetPosition(slicer), Vector3(-30, 0, 0));  // moves only with the step
    const auto enters = StepEnters();
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0], (TriggerPair{zone, blade}));  // both triggers: the first created leads
    EXPECT_EQ(world.GetPosition(slicer), Vector3(30, 0.5f, 0));

    // This jump leads back across the zone as well, yet it must give no enter: a set position is a
    // new place, not a path.
    world.SetPosition(slicer, {-30, 0, 0});
    EXPECT_TRUE(StepEnters().empty());
    // This path is already 2.5 high when it passes x = 0, more than the combined radius of 1.5, so
    // even a swept move finds nothing.
    world.MoveTo(slicer, {30, 5, 0});  // a path that misses
    EXPECT_TRUE(StepEnters().empty());
}

TEST_F(PhysicsTest, DeactivationEndsOverlapsSilently) {
    const ColliderHandle zone = Trigger(Shape::Sphere(5), {0, 0, 0});
    ColliderHandle fruit;
    Mover(Shape::Sphere(1), {0, 0, 0}, false, false, &fruit);
    EXPECT_EQ(StepEnters().size(), 1u);
    // The two still overlap, but the meeting was reported in the step before.
    EXPECT_TRUE(StepEnters().empty());

    world.SetColliderActive(fruit, false);
    EXPECT_TRUE(StepEnters().empty());  // no report of any kind while inactive
    // Nothing has moved meanwhile. The enter comes back because switching off ended the overlap,
    // not because the shapes parted.
    world.SetColliderActive(fruit, true);
    EXPECT_EQ(StepEnters(), (std::vector<TriggerPair>{{zone, fruit}}));  // a fresh meeting

    // Switched off and on again between two steps: still a fresh meeting.
    world.SetColliderEnabled(zone, false);
    // No step sees the zone switched off, so the overlap has to be forgotten by the call itself;
    // comparing states only at the steps would miss it.
    world.SetColliderEnabled(zone, true);
    EXPECT_EQ(StepEnters().size(), 1u);
    EXPECT_TRUE(StepEnters().empty());
}

TEST_F(PhysicsTest, OnlyPairsWithATriggerAndABodyMeet) {
    // All of these overlap at the origin.
    const ColliderHandle staticTrigger = Trigger(Shape::Sphere(3), {0, 0, 0});
    Static(Shape::Box({2, 2, 2}), {0, 0, 0});  // static solid: no body on either side with the trigger
    ColliderHandle solidOnBody, otherSolidOnBody;
    Mover(Shape::Sphere(1), {0.5f, 0, 0}, false, false, &solidOnBody);
    Mover(Shape::Sphere(1), {-0.5f, 0, 0}, false, false, &otherSolidOnBody);  // solid with solid: never
    // Two colliders of one body never pair with each other.
    const BodyHandle pair = world.CreateBody({.position = {20, 0, 0}});
    world.CreateCollider({.shape = Shape::Sphere(1), .body = pair, .trigger = true});
    world.CreateCollider({.shape = Shape::Sphere(1), .body = pair});

    std::vector<TriggerPair> enters = StepEnters();
    // Both enters fall in the same step and are compared in order, here the order in which the
    // solids were created.
    EXPECT_EQ(enters, (std::vector<TriggerPair>{{staticTrigger, solidOnBody}, {staticTrigger, otherSolidOnBody}}));
}

TEST_F(PhysicsTest, ReusedSlotsLeaveOldHandlesInvalidAndNewOnesUntouched) {
    const BodyHandle body = world.CreateBody({});
    const ColliderHandle collider = Static(Shape::Sphere(1), {0, 0, 0});
    ASSERT_TRUE(world.DestroyBody(body));
    ASSERT_TRUE(world.DestroyCollider(collider));
    // The freed slot is taken again at once, so old and new handles share an index and differ only
    // in their generation.
    const BodyHandle reusedBody = world.CreateBody({.position = {1, 2, 3}});
    const ColliderHandle reusedCollider = Static(Shape::Sphere(1), {5, 0, 0});
    EXPECT_EQ(reusedBody.index, body.index);  // same slot, new generation
    EXPECT_EQ(reusedCollider.index, collider.index);

    // Asking whether a handle is valid is allowed for stale and empty handles alike, unlike the
    // calls that act on one.
    EXPECT_FALSE(world.IsValid(body));
    EXPECT_FALSE(world.IsValid(collider));
    EXPECT_FALSE(world.IsValid(BodyHandle{}));
    EXPECT_FALSE(world.IsValid(ColliderHandle{}));
    EXPECT_TRUE(world.IsColliderEnabled(reusedCollider));
    EXPECT_EQ(world.GetPosition(reusedBody), Vector3(1, 2, 3));
    // Destroyed entries leave the count although their slots live on.
    EXPECT_EQ(world.BodyCount(), 1);
    EXPECT_EQ(world.ColliderCount(), 1);
}

// Using a handle that names nothing is a programming error: the test build stops at the call,
// instead of the old silent false that let a destroyed body be "moved" unnoticed.
TEST_F(PhysicsTest, StaleOrEmptyHandlesStopTheProgram) {
#ifdef NDEBUG
    GTEST_SKIP() << "a release build logs misuse once and goes on";
#endif
    // In this style gtest starts the test program afresh for each death check and runs this test
    // again up to the checked call, so the setup must give the same handles every time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BodyHandle body = world.CreateBody({});
    const ColliderHandle collider = Static(Shape::Sphere(1), {0, 0, 0});
    ASSERT_TRUE(world.DestroyBody(body));
    ASSERT_TRUE(world.DestroyCollider(collider));
    world.CreateBody({});  // the slot is taken again: only the generation tells the handles apart
    // A valid collider, so that the attach case can stop only because of its body handle.
    const ColliderHandle live = Static(Shape::Sphere(1), {5, 0, 0});

    // The call is wrapped so that it runs inside the death check, and the message is matched as a
    // pattern against the error output.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {.name = "SetVelocity", .call = [&] { world.SetVelocity(body, {1, 0, 0}); }, .message = "stale body handle"},
        {.name = "DestroyBody twice", .call = [&] { world.DestroyBody(body); }, .message = "stale body handle"},
        {.name = "GetPosition", .call = [&] { (void)world.GetPosition(body); }, .message = "stale body handle"},
        {.name = "ApplyImpulse on no body", .call = [&] { world.ApplyImpulse({}, {0, 1, 0}); }, .message = "empty body handle"},
        {.name = "SetColliderEnabled", .call = [&] { world.SetColliderEnabled(collider, false); },
         .message = "stale collider handle"},
        {.name = "AttachCollider to a gone body", .call = [&] { world.AttachCollider(live, body, {}); },
         .message = "stale body handle"},
        {.name = "collider on a gone body", .call = [&] { world.CreateCollider({.body = body}); },
         .message = "stale body handle"},
    };
    // Each call runs in a child process, so its effects never reach this world and the cases do
    // not depend on each other.
    for (const Case& c : cases) EXPECT_DEATH(c.call(), c.message) << c.name;
}

TEST_F(PhysicsTest, DestroyingABodyLeavesItsCollidersInPlace) {
    const BodyHandle body = world.CreateBody({.position = {0, 0, 10}});
    // The collider's world place is (0, 1, 10), the body's position plus the local offset.
    const ColliderHandle c = world.CreateCollider({.shape = Shape::Sphere(1), .pose = {{0, 1, 0}}, .body = body});
    world.DestroyBody(body);
    // The collider outlives its body as one without a body: its body handle is now empty, and it
    // keeps the world pose it had. The ray at height 1 then meets it at 10 - 1 = 9.
    EXPECT_FALSE(world.GetColliderBody(c));
    RayHit hit;
    ASSERT_TRUE(world.Raycast({0, 1, 0}, {0, 0, 1}, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-5f);
}

// ---- motion ------------------------------------------------------------------------------------

TEST(PhysicsMotion, BallisticFlightMatchesTheParabolaWithinTheSemiImplicitError) {
    PhysicsWorld world;  // default gravity
    const Vector3 g = world.Gravity();
    const Vector3 p0{-40, -60, 0}, v0{12, 45, 0};
    const BodyHandle fruit = world.CreateBody({.position = p0, .velocity = v0, .spinDrag = 0});
    // Five seconds of flight. By the end the stepped path lies about 0.5 * 9.81 * 0.02 * 5 = 0.49
    // below the parabola, far more than the tolerance, so the two integration orders cannot be
    // confused.
    for (int n = 1; n <= 250; ++n) {
        world.Step(kDt);
        const float t = n * kDt;
        const Vector3 exact = p0 + v0 * t + 0.5f * g * t * t;
        // Velocity first, then position: x_n = exact + g * dt * t / 2, one half step of fall ahead.
        const Vector3 expected = exact + 0.5f * g * kDt * t;
        const Vector3 p = world.GetPosition(fruit);
        ASSERT_NEAR(p.x, exact.x, 2e-3f) << n;
        // The allowance grows with time, from 0.002 to 0.0045 at 5 s, because rounding gathers
        // over the steps.
        ASSERT_NEAR(p.y, expected.y, 2e-3f + 1e-4f * t * t) << n;
        // In the first steps the gap is about as small as rounding, some 0.002 after one step, so
        // the side of the parabola is checked only later.
        if (n > 10) {
            ASSERT_LT(p.y, exact.y) << n;  // explicit Euler would be above the parabola
        }
        ASSERT_NEAR(world.GetVelocity(fruit).y, v0.y + g.y * t, 1e-3f) << n;
    }
}

TEST(PhysicsMotion, ForcesActForOneStepAndImpulsesAtOnce) {
    PhysicsWorld world(WorldDesc{.gravity = {0, 0, 0}});
    // Mass 2 rather than 1, so that leaving out the division by mass changes the results.
    const BodyHandle body = world.CreateBody({.mass = 2});
    world.ApplyForce(body, {10, 0, 0});
    world.ApplyForce(body, {10, 0, 0});  // forces add up within a step
    EXPECT_EQ(world.GetVelocity(body), Vector3(0));
    world.Step(kDt);
    // Both forces together give 20 / 2 * 0.02 = 0.2. The velocity was still zero before the step,
    // as a force only gathers until then.
    EXPECT_NEAR(world.GetVelocity(body).x, 20 / 2.0f * kDt, 1e-6f);
    world.Step(kDt);
    EXPECT_NEAR(world.GetVelocity(body).x, 20 / 2.0f * kDt, 1e-6f);  // gone after its step
    world.ApplyImpulse(body, {0, 6, 0});
    // An impulse needs no step: 6 / 2 = 3 straight away.
    EXPECT_NEAR(world.GetVelocity(body).y, 3, 1e-6f);

    world.SetDrag(body, 5);
    world.Step(kDt);
    // Drag divides the speed by 1 + drag * dt: 3 / 1.1 is about 2.727. In this form a large drag
    // cannot turn the velocity round.
    EXPECT_NEAR(world.GetVelocity(body).y, 3 / (1 + 5 * kDt), 1e-5f);

    world.SetDrag(body, 0);
    world.SetBodyActive(body, false);
    const Vector3 parked = world.GetPosition(body);
    // Applied while the body is inactive, this force must be dropped, not stored. If kept, it
    // would add 100 / 2 * 0.02 = 1 to the speed after the body wakes.
    world.ApplyForce(body, {100, 0, 0});
    world.Step(kDt);
    EXPECT_EQ(world.GetPosition(body), parked);
    world.SetBodyActive(body, true);
    world.Step(kDt);
    // The 0.2 from the first step, slowed once by the single step that had drag: 0.2 / 1.1, about
    // 0.182. Being parked did not clear the velocity.
    EXPECT_NEAR(world.GetVelocity(body).x, 20 / 2.0f * kDt / (1 + 5 * kDt), 1e-6f);  // the dropped force did nothing
}

TEST(PhysicsMotion, KinematicBodiesIgnoreGravityForcesAndVelocity) {
    PhysicsWorld world;
    // Default gravity, a starting velocity and an impulse all push on this body, so staying
    // exactly at the origin shows that none of them moves it.
    const BodyHandle body = world.CreateBody({.velocity = {5, 0, 0}, .kinematic = true});
    world.ApplyImpulse(body, {100, 0, 0});
    world.Step(kDt);
    EXPECT_EQ(world.GetPosition(body), Vector3(0));
    // Move and turn are targets that the next step reaches in full, both in the same step.
    world.MoveTo(body, {1, 2, 3});
    world.TurnTo(body, engine::RotationAbout(30, {0, 0, 1}));
    world.Step(kDt);
    EXPECT_EQ(world.GetPosition(body), Vector3(1, 2, 3));
    // The dot product of two unit quaternions is 1 when they stand for the same rotation.
    EXPECT_NEAR(glm::dot(world.GetRotation(body), engine::RotationAbout(30, {0, 0, 1})), 1, 1e-6f);
}

TEST(PhysicsMotion, AngularVelocityIsRadiansPerSecondAndClamped) {
    PhysicsWorld world;
    // Half of pi radians per second for one second is the 90 degree turn compared below.
    const float quarterTurn = 1.5707963f;
    const BodyHandle body = world.CreateBody({.spin = {0, quarterTurn, 0}, .spinDrag = 0, .gravity = false});
    for (int i = 0; i < 50; ++i) world.Step(kDt);  // one second
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::fabs(glm::dot(world.GetRotation(body), engine::RotationAbout(90, {0, 1, 0}))), 1, 1e-5f);

    world.SetSpin(body, {360, 0, 0});  // as a launcher sets it
    world.Step(kDt);
    // This body was made without a limit of its own, so the default of 7 cuts the 360 down. The
    // length is compared because the limit applies to the speed of the spin as a whole.
    EXPECT_NEAR(glm::length(world.GetAngularVelocity(body)), 7, 1e-4f);

    // The limit is raised because a spin of 30 would otherwise be cut to 7. At 30 * 0.02 = 0.6 rad
    // per step, ten steps turn it by the 6 rad compared below.
    const BodyHandle free = world.CreateBody({.spin = {0, 0, 30}, .spinDrag = 0, .maxAngularSpeed = 100});
    for (int i = 0; i < 10; ++i) world.Step(kDt);  // 0.6 rad per step takes the exact path
    EXPECT_NEAR(std::fabs(glm::dot(world.GetRotation(free), glm::angleAxis(6.0f, Vector3(0, 0, 1)))), 1, 1e-5f);

    world.SetSpinDrag(body, 10);
    world.SetSpin(body, {0, 2, 0});
    world.Step(kDt);
    // Spin drag uses the same form as linear drag: 2 / 1.2 is about 1.667.
    EXPECT_NEAR(world.GetAngularVelocity(body).y, 2 / (1 + 10 * kDt), 1e-5f);
}

TEST(PhysicsMotion, TorqueResponseFollowsTheCollidersInertia) {
    struct Case { const char* name; Shape shape; Quaternion rotation; Vector3 torque, expected; };
    // Mass 12: a ball of radius 0.5 has I = 0.4 * 12 * 0.25 = 1.2; a 1 x 2 x 3 box has I = (13, 10, 5).
    const Quaternion turned = engine::RotationAbout(90, {0, 0, 1});  // box y axis along world -x
    const Case cases[] = {
        {"ball", Shape::Sphere(0.5f), engine::kIdentityRotation, {1.2f, 0, 2.4f}, {1, 0, 2}},
        {"box", Shape::Box({1, 2, 3}), engine::kIdentityRotation, {13, 10, 5}, {1, 1, 1}},
        {"turned box", Shape::Box({1, 2, 3}), turned, {10, 13, 5}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        // No spin drag, so the step below does not slow the spin, and a high limit, so clamping
        // cannot hide a wrong inertia.
        const BodyHandle body = world.CreateBody({.rotation = c.rotation, .mass = 12, .spinDrag = 0, .maxAngularSpeed = 1000});
        // The inertia comes from the attached shape, so the collider has to be in place before a
        // torque is applied.
        world.CreateCollider({.shape = c.shape, .body = body});
        // Acts at once, like a linear impulse: the ball's 1.2 / 1.2 and 2.4 / 1.2 give the spin
        // (1, 0, 2) with no step.
        world.ApplyTorqueImpulse(body, c.torque);
        const Vector3 w = world.GetAngularVelocity(body);
        EXPECT_NEAR(glm::length(w - c.expected), 0, 1e-4f) << c.name;
        // The continuous torque over one step gives the same change spread over dt.
        world.SetSpin(body, {0, 0, 0});
        world.ApplyTorque(body, c.torque / kDt);
        world.Step(kDt);
        EXPECT_NEAR(glm::length(world.GetAngularVelocity(body) - c.expected), 0, 1e-3f) << c.name;
    }
}

TEST(PhysicsMotion, SameInputsGiveTheSameStateHash) {
    // Builds a world from nothing on each call, so two runs share only their inputs. The balls
    // start 3 apart with radius 1 and fly side by side, so they never touch; half of them are
    // triggers.
    auto run = [](float nudge) {
        PhysicsWorld world;
        for (int i = 0; i < 20; ++i) {
            const BodyHandle b = world.CreateBody({.position = {i * 3.0f, 0, 0}, .velocity = {0, 20 + nudge, 0}, .spin = {1, 2, 3}});
            world.CreateCollider({.shape = Shape::Sphere(1), .body = b, .trigger = i % 2 == 0});
        }
        for (int s = 0; s < 100; ++s) world.Step(kDt);
        return world.StateHash();
    };
    EXPECT_EQ(run(0), run(0));
    // A speed change of 0.001 has to show in the hash, otherwise the equality above would prove
    // little.
    EXPECT_NE(run(0), run(1e-3f));
}

}  // namespace
