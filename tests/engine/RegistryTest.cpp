// Finding components by class number, the engine's live lists, and destruction that leaves
// slots: the answers must match a walk of every object with dynamic_cast.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"

namespace {

using namespace engine;

class Base : public Component {};
class Derived : public Base {};
class Other : public Component {};
struct Extra {
    virtual ~Extra() = default;
};
class Mixed : public Component, public Extra {};

std::vector<const SceneObject*> OwnersOf(LiveList<Base> list) {
    std::vector<const SceneObject*> out;
    for (Base* b : list) out.push_back(&b->sceneObject());
    return out;
}

TEST(Registry, GetFindsBaseClassesAndMatchesDynamicCast) {
    Engine engine;
    SceneObject& o = CreateObject("o");
    o.Add<Other>();
    auto& sphere = o.Add<SphereCollider>();
    auto& derived = o.Add<Derived>();
    auto& mixed = o.Add<Mixed>();
    // Asked twice: the second answer comes from what the first learned.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(o.Get<Collider>(), &sphere);
        EXPECT_EQ(o.Get<SphereCollider>(), &sphere);
        EXPECT_EQ(o.Get<BoxCollider>(), nullptr);
        EXPECT_EQ(o.Get<Base>(), &derived);
        EXPECT_EQ(o.Get<Derived>(), &derived);
        EXPECT_EQ(o.Get<Extra>(), static_cast<Extra*>(&mixed));
        EXPECT_EQ(o.Get<Component>(), o.components()[0].get());
    }
    std::vector<Base*> all;
    o.GetAll(all);
    EXPECT_EQ(all, std::vector<Base*>{&derived});
}

TEST(Registry, LiveListFollowsActivationInObjectOrder) {
    Engine engine;
    SceneObject& a = CreateObject("a");
    SceneObject& b = CreateObject("b");
    SceneObject& c = CreateObject("c");
    b.Add<Base>();
    a.Add<Derived>();
    EXPECT_EQ(OwnersOf(engine.Live<Base>()), (std::vector<const SceneObject*>{&a, &b}));  // made before the list
    c.Add<Base>();
    b.SetActive(false);
    EXPECT_EQ(OwnersOf(engine.Live<Base>()), (std::vector<const SceneObject*>{&a, &c}));
    b.SetActive(true);  // back in its place, not at the end
    EXPECT_EQ(OwnersOf(engine.Live<Base>()), (std::vector<const SceneObject*>{&a, &b, &c}));
    a.Get<Derived>()->SetEnabled(false);
    EXPECT_EQ(OwnersOf(engine.Live<Base>()), (std::vector<const SceneObject*>{&b, &c}));
    Destroy(c);
    engine.Frame();
    EXPECT_EQ(OwnersOf(engine.Live<Base>()), (std::vector<const SceneObject*>{&b}));
    EXPECT_TRUE(engine.Live<Other>().empty());
}

TEST(Registry, DestroyedObjectsLeaveTheListInOrder) {
    Engine engine;
    std::vector<SceneObject*> made;
    for (int i = 0; i < 6; ++i) made.push_back(&CreateObject("o" + std::to_string(i)));
    auto& child = CreateObject("child", &made[4]->transform());
    (void)child;
    Destroy(*made[1]);
    Destroy(*made[4]);  // with its child
    engine.Frame();
    std::vector<std::string> names;
    for (const auto& o : engine.objects()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"o0", "o2", "o3", "o5"}));
    // Slots given after a compaction still find their objects.
    Destroy(*made[5]);
    Destroy(*made[0]);
    engine.Frame();
    names.clear();
    for (const auto& o : engine.objects()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"o2", "o3"}));
    EXPECT_EQ(FindByTag("none"), nullptr);
}

TEST(Registry, BodiesMovedByTheirTransformStillSync) {
    // Sync skips unmoved bodies: a transform teleport, a parent's move and a body left alone
    // must each end where the old full sync put them.
    Engine engine;
    Physics::SetGravity({0, 0, 0});
    SceneObject& still = CreateObject("still");
    still.Add<RigidBody>();
    SceneObject& moved = CreateObject("moved");
    moved.Add<RigidBody>().kinematic = false;
    SceneObject& parent = CreateObject("parent");
    SceneObject& child = CreateObject("child", &parent.transform());
    child.Add<SphereCollider>();
    engine.Frame();
    moved.transform().SetPosition({3, 0, 0});
    parent.transform().SetPosition({0, 5, 0});
    engine.Frame();
    EXPECT_EQ(moved.Get<RigidBody>()->Position(), Vector3(3, 0, 0));
    EXPECT_EQ(still.Get<RigidBody>()->Position(), Vector3(0));
    RayHit hit;
    EXPECT_TRUE(Physics::Raycast(Ray{{0, 5, -10}, {0, 0, 1}}, hit, 20));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, -10}, {0, 0, 1}}, hit, 20));
}

}  // namespace
