/*
 * Drives physics through scene objects and their components, and compares where transforms, bodies
 * and world queries say things are. Changes go in through a transform or a component, frames
 * advance the fixed steps, and results are read back from the transform, the RigidBody, a
 * ContactCounter or the Physics queries. An Engine is built before the first CreateObject call,
 * either by the fixture or as a local of the test. Sixty frames make one second of simulated time.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// Records what OnOverlap is told: the running count tells one meeting from a repeated one, and the
// name shows which collider touched.
class ContactCounter : public Component {
public:
    int enters = 0;
    std::string lastOther;
protected:
    void OnOverlap(Collider& other) override {
        ++enters;
        lastOther = other.name();
    }
};

struct PhysicsComponents : ::testing::Test {
    Engine engine;
};

}  // namespace

TEST_F(PhysicsComponents, BodyFallsAndWritesItsTransform) {
    SceneObject& o = CreateObject("ball");
    o.transform().SetPosition({0, 10, 0});
    auto& rb = o.Add<RigidBody>();
    o.Add<SphereCollider>();
    rb.SetVelocity({3, 0, 0});
    // Velocity is updated before position, so the ball ends about 0.5 * 9.81 * 0.02 * 1 = 0.098
    // below the true parabola. The 0.15 tolerance on y leaves room for that; x has no such error.
    engine.RunFrames(60);  // 50 fixed steps of 0.02 s
    const Vector3 p = o.transform().Position();
    EXPECT_NEAR(p.x, 3.0f, 1e-3f);
    EXPECT_NEAR(p.y, 10 - 0.5f * 9.81f * 1.0f, 0.15f);
}

TEST_F(PhysicsComponents, TeleportedTransformMovesTheBody) {
    SceneObject& o = CreateObject("ball");
    auto& rb = o.Add<RigidBody>();
    // With gravity off only the teleport can move the body, so the check can ask for exact
    // equality.
    rb.SetGravityOn(false);
    o.transform().SetPosition({5, 5, 0});
    engine.RunFrames(3);
    EXPECT_EQ(rb.Position(), Vector3(5, 5, 0));
}

// Pooled pieces are parked (switched off), moved while parked, and switched on again: the steps
// in between must leave them alone, and they must fly on from where they were put.
TEST(ParkedBodies, StayPutAndFlyOnFromWhereTheyArePutBack) {
    struct Case {
        const char* what;
        bool moveWhileParked;
        bool disableComponent;  // the body switched off rather than its object
    };
    const Case cases[] = {
        {"object parked and moved", true, false},
        {"object parked in place", false, false},
        {"body switched off and moved", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An engine per case keeps earlier pieces out of the world; the overlap count of 1 at the
        // end depends on that.
        Engine fresh;
        SceneObject& root = CreateObject("pool");
        SceneObject& o = CreateObject("piece", &root.transform());
        // The parent's offset makes local and world positions differ: the piece starts at (1, 10,
        // 0) in the world, so mixing up the two would show.
        root.transform().SetPosition({1, 0, 0});
        o.transform().SetLocalPosition({0, 10, 0});
        auto& rb = o.Add<RigidBody>();
        o.Add<SphereCollider>();
        fresh.RunFrames(6);
        const Vector3 parkedAt = o.transform().Position();
        ASSERT_LT(parkedAt.y, 10.0f);
        if (c.disableComponent) rb.SetEnabled(false);
        else o.SetActive(false);
        // Half a second is enough for a live body to drop more than a unit, so exact equality
        // shows that the steps left the transform alone.
        fresh.RunFrames(30);
        EXPECT_EQ(o.transform().Position(), parkedAt);
        const Vector3 backAt = c.moveWhileParked ? Vector3(-3, 4, 0) : parkedAt;
        if (c.moveWhileParked) {
            o.transform().SetPosition({-3, 4, 0});
            fresh.RunFrames(3);
            EXPECT_EQ(o.transform().Position(), backAt);
        }
        if (c.disableComponent) rb.SetEnabled(true);
        else o.SetActive(true);
        rb.SetVelocity({2, 0, 0});
        // Read before another frame runs: switching on must already have put the body at the
        // transform, or the flight would start from the old place.
        EXPECT_NEAR(rb.Position().x, backAt.x, 1e-5f);
        EXPECT_NEAR(rb.Position().y, backAt.y, 1e-5f);
        fresh.RunFrames(60);  // 50 steps of 0.02 s
        const Vector3 p = o.transform().Position();
        EXPECT_NEAR(p.x, backAt.x + 2, 1e-3f);
        // The velocity set above has no vertical part, so one second of fall is about 5 units; a
        // drop of more than 4 shows that gravity acts again.
        EXPECT_LT(p.y, backAt.y - 4);
        // The world hit-tests it where the transform shows it.
        std::vector<Collider*> found;
        EXPECT_EQ(Physics::SphereOverlap(p, 0.1f, found), 1);
    }
}

TEST_F(PhysicsComponents, ColliderOfASwitchedOffBodyFollowsItsTransformWhenItsObjectComesBack) {
    SceneObject& o = CreateObject("piece");
    auto& rb = o.Add<RigidBody>();
    rb.SetGravityOn(false);
    o.Add<SphereCollider>();
    engine.RunFrames(3);
    // The body stays off for the rest of the test while its object goes off and on. The collider
    // must then take its place from the transform, not from the idle body.
    rb.SetEnabled(false);
    o.SetActive(false);
    engine.RunFrames(3);
    o.SetActive(true);
    o.transform().SetPosition({7, 0, 0});
    engine.RunFrames(3);
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::SphereOverlap({7, 0, 0}, 0.1f, found), 1);
    EXPECT_EQ(Physics::SphereOverlap({0, 0, 0}, 0.1f, found), 0);
}

TEST_F(PhysicsComponents, KinematicBladeSweepsThroughTriggerOnceAndBothSidesHear) {
    SceneObject& fruit = CreateObject("fruit");
    fruit.transform().SetPosition({10, 0, 0});
    auto& fruitBody = fruit.Add<RigidBody>();
    fruitBody.SetGravityOn(false);
    fruit.Add<SphereCollider>().trigger = true;
    auto& fruitHears = fruit.Add<ContactCounter>();

    SceneObject& blade = CreateObject("blade");
    auto& bladeBody = blade.Add<RigidBody>();
    bladeBody.SetKinematic(true);
    auto& bladeHears = blade.Add<ContactCounter>();
    SceneObject& edge = CreateObject("edge", &blade.transform());
    edge.Add<SphereCollider>().SetRadius(0.2f);

    // This frame runs with the blade still at the origin, so the move below leads from x = 0 to x
    // = 20, across the fruit at x = 10.
    engine.Frame();
    blade.transform().SetPosition({20, 0, 0});  // straight through the fruit within one step
    engine.RunFrames(3);
    EXPECT_EQ(fruitHears.enters, 1);
    EXPECT_EQ(fruitHears.lastOther, "edge");
    EXPECT_EQ(bladeHears.enters, 1);  // the body's object hears its child collider's contact
    blade.transform().SetPosition({0, 0, 0});
    engine.RunFrames(3);
    EXPECT_EQ(fruitHears.enters, 2);
}

TEST_F(PhysicsComponents, QueriesSeeOnlyLiveCollidersOnTheMask) {
    SceneObject& a = CreateObject("a");
    a.SetLayer(3);
    a.transform().SetPosition({0, 0, 10});
    a.Add<SphereCollider>().SetRadius(1);
    SceneObject& b = CreateObject("b");
    b.transform().SetPosition({0, 0, 20});
    b.Add<BoxCollider>().size = Vector3(2);
    engine.Frame();

    RayHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit, 100));
    EXPECT_EQ(&hit.sceneObject(), &a);
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, hit, 100, ~physics::LayerBit(3)));
    EXPECT_EQ(&hit.sceneObject(), &b);
    a.SetActive(false);
    engine.Frame();
    std::vector<Collider*> found;
    // The query sphere spans z = -33 to 63 and covers both objects, so only the switched-off state
    // keeps a out of the count.
    EXPECT_EQ(Physics::SphereOverlap({0, 0, 15}, 48, found), 1);
    EXPECT_EQ(found[0]->name(), "b");
}
