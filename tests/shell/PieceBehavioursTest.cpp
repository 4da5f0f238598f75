// The small behaviours of pieces and props: the launch of a cut piece with and without a blade,
// constant spin, scatter-and-remove, switch-off after a delay, and the breathing glow.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UI.h"
#include "game/QelTouchSlicer.h"
#include "shell/DestroyOwnObject.h"
#include "shell/DisableOwnObject.h"
#include "shell/GlowEffect.h"
#include "shell/RandomForce.h"
#include "shell/RotateObject.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct World : ::testing::Test {
    engine::Engine engine;

    World() {
        QelTouchSlicer::currentSlicer = nullptr;
        engine::Physics::SetGravity({0, 0, 0});
    }

    /// A blade whose latest update moved `speedFactor` x MAX_DIS units.
    void Blade(float speedFactor) {
        auto& slicer = engine::CreateObject("Blade").Add<QelTouchSlicer>();
        slicer.m_oldVec = Vector3(0);
        slicer.newVec = Vector3(speedFactor * QelTouchSlicer::MAX_DIS, 0, 0);
    }
    static engine::SceneObject& Body(const char* name) {
        auto& o = engine::CreateObject(name);
        o.Add<engine::RigidBody>();
        return o;
    }
};

/// The angle in degrees between two rotations.
float AngleBetween(const Quaternion& a, const Quaternion& b) {
    const float dot = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2 * std::acos(std::min(1.0f, dot)));
}

struct Launch {
    bool blade;
    float speedFactor;
    float speed;  // units per second
};

class PieceLaunch : public World, public ::testing::WithParamInterface<Launch> {};

}  // namespace

// Without a blade a piece flies at 40 units per second; with one at (3s + 0.5) x 40, spinning
// about its flight direction at 3 pi (s + 1) radians per second.
TEST_P(PieceLaunch, FliesAlongItsDirectionAtTheBladesSpeed) {
    const Launch c = GetParam();
    if (c.blade) Blade(c.speedFactor);
    engine::RigidBody* made = nullptr;
    {
        engine::Engine::ConstructionScope scope(engine);  // as a template builds a piece
        auto& piece = engine::CreateObject("Piece");
        piece.transform().SetRotation(engine::RotationAbout(90, {0, 1, 0}));  // forward along +x
        made = &piece.Add<engine::RigidBody>();
        piece.Add<RandomForce>().m_dir = {0, 3, 0};  // its length does not count
    }
    const engine::RigidBody& body = *made;

    const Vector3 along = glm::normalize(Vector3(0.25f, 1, 0));
    const Vector3 v = body.velocity();
    EXPECT_NEAR(glm::length(v), c.speed, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(v), along), 1, 1e-5f);
    const Vector3 w = body.spin();
    if (!c.blade) {
        EXPECT_EQ(w, Vector3(0));
        return;
    }
    EXPECT_NEAR(glm::length(w), 3 * kPi * (c.speedFactor + 1), 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(w), along), 1, 1e-5f) << "the spin axis is the flight direction";
}

INSTANTIATE_TEST_SUITE_P(BladeSpeeds, PieceLaunch,
                         ::testing::Values(Launch{false, 0, 40}, Launch{true, 0, 20}, Launch{true, 0.5f, 80},
                                           Launch{true, 1, 140}));

TEST_F(World, APushWithoutABodyDoesNothing) {
    Blade(1);
    auto& piece = engine::CreateObject("Piece");
    piece.Add<RandomForce>().m_dir = {1, 0, 0};
    engine.RunFrames(3);
    EXPECT_EQ(piece.transform().Position(), Vector3(0));
}

// A quarter turn a second for a second, whatever carries the turn. Started from a quarter turn
// about y, turning about the own z axis and about the world's z axis end differently.
TEST_F(World, SpinsAtItsRateAboutTheChosenAxes) {
    const Quaternion start = engine::RotationAbout(90, {0, 1, 0});
    const Quaternion turn = engine::RotationAbout(90, {0, 0, 1});
    struct Case {
        const char* name;
        RotateObject::Space space;
        int body;  // 0 none, 1 kinematic, 2 free
        Quaternion expected;
    };
    const Case cases[] = {
        {"own axes", RotateObject::Space::Self, 0, start * turn},
        {"world axes", RotateObject::Space::World, 0, turn * start},
        {"kinematic body", RotateObject::Space::Self, 1, start * turn},
        // Frames outnumber the 50 physics steps a second; every frame's turn must count.
        {"free body", RotateObject::Space::Self, 2, start * turn},
    };
    for (const Case& c : cases) {
        auto& o = engine::CreateObject(c.name);
        o.transform().SetRotation(start);
        if (c.body > 0) o.Add<engine::RigidBody>().SetKinematic(c.body == 1);
        auto& spin = o.Add<RotateObject>();
        spin.rotation = {0, 0, 90};
        spin.space = c.space;
        engine.RunSeconds(1);
        engine.Frame();  // carries out the last frame's turn
        // One frame's turn is 1.5 degrees; dropping the frames between steps would miss 15.
        EXPECT_LT(AngleBetween(o.transform().Rotation(), c.expected), 4.0f) << c.name;
        engine::Destroy(o);
    }
}

TEST_F(World, ScattersItsChildrenAndGoesAfterItsDelay) {
    for (const bool destroyChildren : {false, true}) {
        auto& burst = engine::CreateObject("Burst");
        burst.transform().SetPosition({10, 0, 0});
        auto& left = Body("Left");
        left.transform().SetParent(&burst.transform());
        left.transform().SetLocalPosition({-1, 0, 0});
        auto& right = Body("Right");
        right.transform().SetParent(&burst.transform());
        right.transform().SetLocalPosition({2, 0, 0});
        const engine::Ref<engine::SceneObject> leftRef = left, rightRef = right, burstRef = burst;
        auto& scatter = burst.Add<DestroyOwnObject>();
        scatter.delay = 0.5f;
        scatter.pushChildAmount = 3;
        scatter.destroyChildren = destroyChildren;

        engine.RunFrames(3);
        ASSERT_TRUE(leftRef && rightRef);
        EXPECT_LT(leftRef->Get<engine::RigidBody>()->velocity().x, 0) << "pushed away from the centre";
        EXPECT_GT(rightRef->Get<engine::RigidBody>()->velocity().x,
                  -leftRef->Get<engine::RigidBody>()->velocity().x) << "harder the farther it is";
        EXPECT_EQ(leftRef->transform().parent() == nullptr, !destroyChildren);
        engine.RunSeconds(0.5);
        EXPECT_FALSE(burstRef);
        EXPECT_EQ(static_cast<bool>(leftRef), !destroyChildren) << "detached children stay in the world";
        if (leftRef) engine::Destroy(*leftRef);
        if (rightRef) engine::Destroy(*rightRef);
        engine.Frame();
    }
}

// The delay is game time, and counts afresh from every activation: a call left over from an
// earlier one would switch the object off early.
TEST_F(World, SwitchesItselfOffAfterItsDelayOfGameTime) {
    engine::SceneObject* made = nullptr;
    {
        engine::Engine::ConstructionScope scope(engine);
        made = &engine::CreateObject("Banner");
        made->Add<DisableOwnObject>().delay = 1;
    }
    engine::SceneObject& banner = *made;
    engine.RunSeconds(0.6);
    ASSERT_TRUE(banner.IsActive());
    banner.SetActive(false);
    banner.SetActive(true);
    engine.RunSeconds(0.6);
    EXPECT_TRUE(banner.IsActive()) << "the first activation's call was cancelled";
    // At half speed the last 0.4 s of game time take 48 frames.
    engine::Time::SetScale(0.5f);
    engine.RunFrames(44);
    EXPECT_TRUE(banner.IsActive());
    engine.RunFrames(6);
    EXPECT_FALSE(banner.IsActive());
    engine::Time::SetScale(1);
}

TEST_F(World, GlowBreathesTurnsAndPulsesWithGameTime) {
    auto& glow = engine::CreateObject("Glow");
    glow.transform().SetLocalScale({2, 2, 1});
    auto& image = glow.Add<engine::ui::Image>();
    image.color = {1, 0.5f, 0.25f, 1};
    glow.Add<GlowEffect>();
    float lowest = 1, highest = 0;
    for (int frame = 0; frame < 150; ++frame) {
        engine.Frame();
        const float t = engine::Time::GameSeconds();
        const float wave = std::sin(kPi * t);
        EXPECT_NEAR(image.color.a, wave * 0.2f + 0.8f, 1e-4f);
        EXPECT_EQ(image.color.g, 0.5f) << "the colour itself is kept";
        EXPECT_NEAR(glow.transform().LocalScale().x, 2 * (wave * 0.1f + 0.9f), 1e-4f);
        EXPECT_LT(AngleBetween(glow.transform().LocalRotation(), engine::RotationAbout(-45 * t, {0, 0, 1})), 0.05f);
        lowest = std::min(lowest, image.color.a);
        highest = std::max(highest, image.color.a);
    }
    EXPECT_NEAR(lowest, 0.6f, 1e-3f);
    EXPECT_NEAR(highest, 1.0f, 1e-3f);
}
