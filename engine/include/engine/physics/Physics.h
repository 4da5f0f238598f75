#pragma once
// Rigid bodies and colliders as components, and the scene queries, over one PhysicsWorld
// per engine. Angular velocities are radians per second (as in PhysicsWorld).
//
// Each fixed step: transforms moved by game code since the last step are pushed to the
// world as teleports, the world steps, bodies write their poses back to their transforms,
// then the trigger contacts of the step call OnOverlap on the live components of both
// objects. A collider belongs to the nearest RigidBody on its object or above it; without
// one it is static.
#include <vector>

#include "engine/CameraMath.h"
#include "engine/Component.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;

class RigidBody : public Component {
public:
    // Settings read when the body is made (OnCreate); change them afterwards with the setters.
    float mass = 1;
    float drag = 0;
    float spinDrag = 0.05f;
    bool gravity = true;
    bool kinematic = false;

    Vector3 Position() const;
    Quaternion Rotation() const;
    /// Teleports the body and its transform.
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    /// Moves there during the next step, sweeping its colliders through everything on the way.
    void MoveTo(const Vector3& p);
    void TurnTo(const Quaternion& q);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    /// Radians per second about the world axes.
    Vector3 spin() const;
    void SetSpin(const Vector3& w);
    void ApplyForce(const Vector3& force);
    void ApplyImpulse(const Vector3& impulse);
    void ApplyTorque(const Vector3& torque);
    void ApplyTorqueImpulse(const Vector3& torque);
    void SetKinematic(bool kinematic);
    void SetGravityOn(bool gravity);
    void SetMass(float m);
    void SetDrag(float d);

    physics::BodyHandle handle() const { return m_body; }

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroyed() override;

private:
    friend class PhysicsScene;
    friend class Collider;
    physics::BodyHandle m_body;
    Vector3 m_syncedPosition{0};
    Quaternion m_syncedRotation{1, 0, 0, 0};
    uint64_t m_syncedVersion = ~0ull;
    size_t m_sceneSlot = 0;
    Vector3 m_fromPosition{0};
    Quaternion m_fromRotation{1, 0, 0, 0};
    Vector3 m_drawnPosition{0}, m_drawnUninterpolated{0};
    Quaternion m_drawnRotation{1, 0, 0, 0};
};

class Collider : public Component {
public:
    bool trigger = false;
    Vector3 center{0};

    RigidBody* body() const;
    physics::ColliderHandle handle() const { return m_collider; }

protected:
    virtual physics::Shape MakeShape() const = 0;
    /// Call after changing a size field.
    void RefreshShape();
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroyed() override;

private:
    friend class PhysicsScene;
    physics::Pose PoseNow(RigidBody* body) const;
    physics::ColliderHandle m_collider;
    Ref<RigidBody> m_body;
    Vector3 m_syncedPosition{0};
    Quaternion m_syncedRotation{1, 0, 0, 0};
    Vector3 m_syncedScale{1};
    uint64_t m_syncedVersion = ~0ull;
    size_t m_sceneSlot = 0;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    void SetRadius(float r) { radius = r; RefreshShape(); }
protected:
    physics::Shape MakeShape() const override { return physics::Shape::Sphere(radius, center); }
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // 0 x, 1 y, 2 z
protected:
    physics::Shape MakeShape() const override { return physics::Shape::Capsule(radius, height, direction, center); }
};

class BoxCollider : public Collider {
public:
    Vector3 size{1};
protected:
    physics::Shape MakeShape() const override { return physics::Shape::Box(size, center); }
};

struct RayHit {
    Collider* collider = nullptr;
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    SceneObject& sceneObject() const { return collider->sceneObject(); }
};

namespace Physics {
/// Nearest enabled collider of a live object on the mask's layers within maxDistance.
bool Raycast(const Ray& ray, RayHit& hit, float maxDistance, physics::LayerMask mask = physics::kAllLayers);
/// Colliders touching the ball, its surface included; `out` is cleared and keeps its capacity.
int SphereOverlap(const Vector3& centre, float radius, std::vector<Collider*>& out, physics::LayerMask mask = physics::kAllLayers);
/// Counts frames in which bodies fly but none moves on screen, in the report's "motion" section.
void TrackDrawnMotion(bool on);
Vector3 Gravity();
void SetGravity(const Vector3& g);
physics::PhysicsWorld& World();
}  // namespace Physics

}  // namespace engine
