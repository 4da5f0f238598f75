/*
 * Checks the order in which Euler angles build a rotation, and how parented transforms combine and
 * undo each other's poses. Rotations are compared by the vector they produce, through ExpectNear,
 * so no test hangs on one set of angles or on a quaternion's sign. The hierarchy tests start an
 * Engine first, because CreateObject makes its objects without being handed one.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"

using namespace engine;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(EulerAngles, AppliedZThenXThenY) {
    // z 90 takes +x to +y; then x 90 takes +y to +z; then y 90 takes +z to +x.
    const Quaternion q = EulerToQuaternion({90, 90, 90});
    ExpectNear(q * Vector3(1, 0, 0), Vector3(1, 0, 0));
    ExpectNear(EulerToQuaternion({0, 0, 90}) * Vector3(1, 0, 0), Vector3(0, 1, 0));
    ExpectNear(EulerToQuaternion({0, 90, 0}) * Vector3(0, 0, 1), Vector3(1, 0, 0));
}

TEST(EulerAngles, RoundTrip) {
    // {90, 30, 0} turns x, the middle axis, by a quarter, where y and z act about the same line
    // and the angles are no longer unique.
    const Vector3 cases[] = {{10, 20, 30}, {350, 5, 170}, {0, 0, 0}, {45, 300, 15}, {90, 30, 0}};
    for (const Vector3& e : cases) {
        const Quaternion q = EulerToQuaternion(e);
        const Quaternion back = EulerToQuaternion(QuaternionToEuler(q));
        ExpectNear(back * Vector3(1, 2, 3), q * Vector3(1, 2, 3));
    }
}

TEST(TransformHierarchy, WorldAndLocalPoses) {
    Engine engine;
    SceneObject& parent = CreateObject("p");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    SceneObject& child = CreateObject("c", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 1});
    ExpectNear(child.transform().Position(), {12, 0, 0});  // scaled by 2, then +z turned to +x
    child.transform().SetPosition({10, 4, 0});
    // Undoing the parent: the world offset (0, 4, 0) lies on the turn axis, so only the scale of 2
    // divides it.
    ExpectNear(child.transform().LocalPosition(), {0, 2, 0});
    ExpectNear(child.transform().WorldScale(), {2, 2, 2});

    // Re-parenting keeps the world pose by default.
    child.transform().SetParent(nullptr);
    ExpectNear(child.transform().Position(), {10, 4, 0});
    ExpectNear(child.transform().WorldScale(), {2, 2, 2});
    child.transform().SetParent(&parent.transform());
    ExpectNear(child.transform().Position(), {10, 4, 0});
    EXPECT_EQ(parent.transform().FindChild("c"), &child.transform());
    EXPECT_EQ(parent.transform().FindChild("nope"), nullptr);
}

TEST(TransformHierarchy, RefusesCycles) {
    Engine engine;
    SceneObject& a = CreateObject("a");
    SceneObject& b = CreateObject("b", &a.transform());
    // b already hangs under a, so this would close a loop; a must stay a root.
    a.transform().SetParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(a.transform().FindChild("b"), &b.transform());
}
