#pragma once
// Rigid bodies, colliders, trigger contacts and scene queries, without solid collision response.
//
// Units: world units, seconds, mass units; angular velocity in radians per second about world
// axes; torques in mass * units^2 / s^2. Bodies and colliders live in flat arrays and are named by
// handles whose generation makes a handle of a destroyed item stale. Passing a stale or empty handle
// to anything but IsValid is a programming error (see engine/Misuse.h); in a Release build the
// call then does nothing and returns false or a zero value.
//
// Trigger contacts. Step() reports each pair of colliders that starts touching, where at least one
// is a trigger and at least one is attached to a body, once; it is reported again only after the
// two have stopped touching at the end of a step and met again. Touching at the surface counts.
// Disabling or deactivating a collider ends its contacts silently; it starts fresh when enabled.
// Two colliders of the same body never pair.
//
// Sweeps. Within a step each collider moves in a straight line, without turning, from its centre
// at the previous step (or at its last teleport) to its new centre, at its new orientation. A
// pair is reported when the two shapes touch at any moment of that relative motion, so a body
// moved any distance in one step by its velocity, MoveTo or its body's rotation enters
// every trigger on its path. Teleports (SetPosition, SetRotation, SetColliderPose, activation)
// do not sweep. A curved path within one step is taken as its chord.
//
// Sections, each opening with a "// [SECTION] " line: types, world.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/physics/LayerMask.h"

namespace engine::physics {

// [SECTION] types

inline constexpr float kDefaultFixedStep = 0.02f;  ///< seconds of scaled time

struct BodyHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  ///< 0: no body
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const BodyHandle&, const BodyHandle&) = default;
};

struct ColliderHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  ///< 0: no collider
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const ColliderHandle&, const ColliderHandle&) = default;
};

struct BodyDesc {
    Vector3 position{};
    Quaternion rotation = kIdentityRotation;
    Vector3 velocity{};
    Vector3 spin{};     ///< radians per second, world axes
    float mass = 1;
    float drag = 0;                ///< per second: v *= 1 / (1 + drag * dt) each step
    float spinDrag = 0.05f;     ///< per second, likewise for the angular velocity
    float maxAngularSpeed = 7;     ///< radians per second, clamped to each step; 0 or less: no limit
    /// Principal moments about the body's axes; zero: those of its colliders as solids of uniform
    /// density and the body's mass, about the body's origin (a ball of diameter 1 without colliders).
    Vector3 inertia{};
    bool gravity = true;
    bool kinematic = false;      ///< moved only by the owner: ignores gravity, forces and velocities
    bool active = true;            ///< inactive bodies do not move
    void* userData = nullptr;
};

enum class ShapeType { Sphere, Capsule, Box };

/// Sizes are in the collider's own (unscaled) space; the pose's scale applies to them:
/// box sizes per axis, radii by the largest scale across them, capsule height along its axis.
struct Shape {
    ShapeType type = ShapeType::Sphere;
    Vector3 center{};
    float radius = 0.5f;           ///< sphere and capsule
    float height = 2;              ///< capsule, caps included
    int direction = 1;             ///< capsule axis: 0 x, 1 y, 2 z
    Vector3 size{1, 1, 1};         ///< box, full edge lengths

    static Shape Sphere(float radius, Vector3 center = {}) { return {ShapeType::Sphere, center, radius, 0, 1, {}}; }
    static Shape Capsule(float radius, float height, int direction = 1, Vector3 center = {}) {
        return {ShapeType::Capsule, center, radius, height, direction, {}};
    }
    static Shape Box(Vector3 size, Vector3 center = {}) { return {ShapeType::Box, center, 0, 0, 1, size}; }
};

/// Where a collider's object is: in the world for a static collider, relative to the body's
/// position and rotation for an attached one. Scale is the object's world scale.
struct Pose {
    Vector3 position{};
    Quaternion rotation = kIdentityRotation;
    Vector3 scale{1, 1, 1};
};

struct ColliderDesc {
    Shape shape{};
    Pose pose{};
    BodyHandle body{};             ///< empty: a static collider
    int layer = 0;                 ///< 0..31, the layer of the collider's object
    bool trigger = false;
    bool enabled = true;           ///< the collider's own switch
    bool active = true;            ///< whether its object is live in the scene
    void* userData = nullptr;
    uint64_t objectId = 0;
};

struct RayHit {
    ColliderHandle collider{};
    void* userData = nullptr;
    uint64_t objectId = 0;
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;
};

/// `trigger` is a trigger; when both are, it is the one created first.
struct TriggerPair {
    ColliderHandle trigger{};
    ColliderHandle other{};
    friend bool operator==(const TriggerPair&, const TriggerPair&) = default;
};

struct WorldDesc {
    Vector3 gravity{0, -9.81f, 0};
    bool raysHitTriggers = true;
};

// [SECTION] world

class PhysicsWorld {
public:
    explicit PhysicsWorld(const WorldDesc& desc = {});
    ~PhysicsWorld();
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

    void SetGravity(const Vector3& gravity);
    Vector3 Gravity() const;
    void SetRaysHitTriggers(bool hit);
    /// Sizes the arrays up front, so that creating up to these counts allocates nothing.
    void Reserve(int bodies, int colliders);

    // -- bodies --
    BodyHandle CreateBody(const BodyDesc& desc);
    /// Its colliders stay where they are, as static colliders.
    bool DestroyBody(BodyHandle body);
    bool IsValid(BodyHandle body) const;
    int BodyCount() const;

    Vector3 GetPosition(BodyHandle body) const;
    Quaternion GetRotation(BodyHandle body) const;
    /// Teleports: the body and its colliders are there at once, without a sweep.
    bool SetPosition(BodyHandle body, const Vector3& position);
    bool SetRotation(BodyHandle body, const Quaternion& rotation);
    /// The body ends the next step there, sweeping its colliders on the way. Meant for kinematic
    /// bodies; a dynamic body keeps its velocity.
    bool MoveTo(BodyHandle body, const Vector3& position);
    bool TurnTo(BodyHandle body, const Quaternion& rotation);

    Vector3 GetVelocity(BodyHandle body) const;
    bool SetVelocity(BodyHandle body, const Vector3& velocity);
    Vector3 GetAngularVelocity(BodyHandle body) const;                   ///< radians per second
    bool SetSpin(BodyHandle body, const Vector3& radiansPerSecond);
    /// Ignored by kinematic bodies.
    /// Continuous: acts over the next step only (force * dt / mass).
    bool ApplyForce(BodyHandle body, const Vector3& force);
    /// Changes the velocity at once (impulse / mass).
    bool ApplyImpulse(BodyHandle body, const Vector3& impulse);
    bool ApplyTorque(BodyHandle body, const Vector3& torque);
    bool ApplyTorqueImpulse(BodyHandle body, const Vector3& torque);

    float GetMass(BodyHandle body) const;
    bool SetMass(BodyHandle body, float mass);
    bool SetDrag(BodyHandle body, float drag);
    bool SetSpinDrag(BodyHandle body, float spinDrag);
    bool SetGravityOn(BodyHandle body, bool gravity);
    bool SetKinematic(BodyHandle body, bool kinematic);
    bool IsKinematic(BodyHandle body) const;
    /// Forces added to an inactive body are dropped; its velocities are kept.
    bool SetBodyActive(BodyHandle body, bool active);
    bool IsBodyActive(BodyHandle body) const;
    void* GetBodyUserData(BodyHandle body) const;

    // -- colliders --
    ColliderHandle CreateCollider(const ColliderDesc& desc);
    bool DestroyCollider(ColliderHandle collider);
    bool IsValid(ColliderHandle collider) const;
    int ColliderCount() const;

    /// World pose for a static collider, body-relative for an attached one. A teleport.
    bool SetColliderPose(ColliderHandle collider, const Pose& pose);
    Pose GetColliderPose(ColliderHandle collider) const;
    bool AttachCollider(ColliderHandle collider, BodyHandle body, const Pose& local);
    /// The collider stays where it is, as a static collider.
    bool DetachCollider(ColliderHandle collider);
    BodyHandle GetColliderBody(ColliderHandle collider) const;
    bool SetColliderShape(ColliderHandle collider, const Shape& shape);
    Shape GetColliderShape(ColliderHandle collider) const;
    bool SetColliderEnabled(ColliderHandle collider, bool enabled);
    bool IsColliderEnabled(ColliderHandle collider) const;
    bool SetColliderActive(ColliderHandle collider, bool active);
    bool IsColliderActive(ColliderHandle collider) const;
    bool SetTrigger(ColliderHandle collider, bool trigger);
    bool IsTrigger(ColliderHandle collider) const;
    bool SetLayer(ColliderHandle collider, int layer);
    int GetLayer(ColliderHandle collider) const;
    void* GetColliderUserData(ColliderHandle collider) const;
    uint64_t GetColliderObjectId(ColliderHandle collider) const;
    /// World-space box around the shape, as it is now.
    [[nodiscard]] bool GetColliderBounds(ColliderHandle collider, Vector3& min, Vector3& max) const;

    // -- simulation --
    /// Integrates bodies (semi-implicit Euler: velocity first, then position), moves attached
    /// colliders and finds trigger contacts. Allocates nothing once its buffers have grown.
    void Step(float dt);
    /// Pairs that started touching in the latest Step, ordered by creation of the colliders.
    /// Valid until the next Step; do not keep references into it.
    const std::vector<TriggerPair>& TriggerEnters() const;

    // -- queries: enabled colliders of active objects only, triggers too unless switched off --
    /// Nearest collider on the layers of `mask` that the ray enters within [0, maxDistance].
    /// A collider the ray starts inside is not hit. `direction` need not be unit length.
    [[nodiscard]] bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                 RayHit& hit) const;
    /// Every collider on the layers of `mask` that a ball of `radius` around `centre` touches,
    /// the surface included (a collider exactly `radius` away is found). Clears `out` first and
    /// returns its size; `out` keeps its capacity between calls.
    int SphereOverlap(const Vector3& centre, float radius, LayerMask mask, std::vector<ColliderHandle>& out) const;

    /// Hash of every body's motion state and of the current contacts: equal hashes after equal
    /// inputs show that a run is deterministic.
    uint64_t StateHash() const;


    class Impl;  // the arrays and the simulation, private to the engine

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine::physics
