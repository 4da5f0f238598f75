#pragma once
// The physics world's state and simulation, behind PhysicsWorld's pointer. The engine and its
// tests may use it; the game sees only PhysicsWorld.
#include <cstdint>
#include <vector>

#include "engine/Misuse.h"
#include "engine/physics/PhysicsWorld.h"
#include "physics/Shapes.h"

namespace engine::physics {

class PhysicsWorld::Impl {
public:
    explicit Impl(const WorldDesc& desc = {});

    void SetGravity(const Vector3& gravity) { m_gravity = gravity; }
    Vector3 Gravity() const { return m_gravity; }
    void SetRaysHitTriggers(bool hit) { m_queriesHitTriggers = hit; }
    /// Sizes the arrays up front, so that creating up to these counts allocates nothing.
    void Reserve(int bodies, int colliders);

    // -- bodies --
    BodyHandle CreateBody(const BodyDesc& desc);
    /// Its colliders stay where they are, as static colliders.
    bool DestroyBody(BodyHandle body);
    bool IsValid(BodyHandle body) const;
    int BodyCount() const { return m_bodyCount; }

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
    int ColliderCount() const { return m_colliderCount; }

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
    bool GetColliderBounds(ColliderHandle collider, Vector3& min, Vector3& max) const;

    // -- simulation --
    /// Integrates bodies (semi-implicit Euler: velocity first, then position), moves attached
    /// colliders and finds trigger contacts. Allocates nothing once its buffers have grown.
    void Step(float dt);
    /// Pairs that started touching in the latest Step, ordered by creation of the colliders.
    /// Valid until the next Step; do not keep references into it.
    const std::vector<TriggerPair>& TriggerEnters() const { return m_enters; }

    // -- queries: enabled colliders of active objects only, triggers too unless switched off --
    /// Nearest collider on the layers of `mask` that the ray enters within [0, maxDistance].
    /// A collider the ray starts inside is not hit. `direction` need not be unit length.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                 RayHit& hit) const;
    /// Every collider on the layers of `mask` that a ball of `radius` around `centre` touches,
    /// the surface included (a collider exactly `radius` away is found). Clears `out` first and
    /// returns its size; `out` keeps its capacity between calls.
    int SphereOverlap(const Vector3& centre, float radius, LayerMask mask, std::vector<ColliderHandle>& out) const;

    /// Hash of every body's motion state and of the current contacts: equal hashes after equal
    /// inputs show that a run is deterministic.
    uint64_t StateHash() const;


    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // What a body is; where it is and how it moves lives in m_motion.
    struct Body {
        uint32_t generation = 0;
        bool alive = false;
        bool active = true;
        bool kinematic = false;
        bool gravity = true;
        bool hasMovePosition = false;
        bool hasMoveRotation = false;
        bool pending = false;        // listed in m_pending
        bool inertiaDirty = true;
        Vector3 force{};
        Vector3 torque{};
        Vector3 movePosition{};
        Quaternion moveRotation = kIdentityRotation;
        float mass = 1, inverseMass = 1;
        float drag = 0, spinDrag = 0.05f, maxAngularSpeed = 7;
        Vector3 inertiaOverride{};
        glm::mat3 inverseInertia{1.0f};  // body axes
        uint32_t firstCollider = kNone;
        void* userData = nullptr;
    };

    // Motion per body slot, one array per component, so that the integration loops run
    // several bodies at a time. Coefficients fold the body's flags in: a body that must not
    // move has moving 0, damping 1 and no speed limit.
    struct Motion {
        std::vector<float> px, py, pz, vx, vy, vz, qw, qx, qy, qz, wx, wy, wz;
        std::vector<float> moving, gravityScale, linearDamping, angularDamping, maxSpeed, maxSpeedSquared;
        std::vector<float> exact;  // scratch of IntegrateAngular: 1 where the series does not serve
        void Add();
    };

    struct Collider {
        uint32_t generation = 0;
        uint32_t serial = 0;         // renewed whenever the collider's contacts must end
        bool alive = false;
        bool enabled = true;
        bool active = true;
        bool trigger = false;
        int layer = 0;
        Shape shape;
        Pose pose;
        uint32_t body = kNone;
        uint32_t nextInBody = kNone;
        Vector3 previousCenter{};
        detail::WorldShape local;    // in the body's frame; in the world for a static collider
        detail::WorldShape world;
        void* userData = nullptr;
        uint64_t objectId = 0;
    };

    // What queries test first, packed for a linear scan: a bounding ball and a layer bit that
    // is zero while the collider is disabled or inactive.
    struct QueryBall {
        Vector3 center{};
        float radius = 0;
        LayerMask layerBit = 0;
    };

    // Broad phase, per collider slot: the box the collider swept this step, and what decides
    // whether a pair can meet at all.
    struct Broad {
        Vector3 min{}, max{};
        uint32_t body = kNone;
        bool trigger = false;
        bool listed = false;  // the slot is in m_order (kept when the slot is reused)
    };

    struct Span {
        Vector3 min{}, max{};
        uint32_t body = kNone;
        uint32_t collider = 0;
    };

    struct Contact {
        uint64_t key = 0;
        uint32_t a = 0, b = 0;
    };

    // Find reports a handle that names nothing as misuse, on behalf of the interface function
    // that received it; Lookup answers quietly.
    Body* Find(BodyHandle h, CallSite where = CallSite::Current());
    const Body* Find(BodyHandle h, CallSite where = CallSite::Current()) const;
    Collider* Find(ColliderHandle h, CallSite where = CallSite::Current());
    const Collider* Find(ColliderHandle h, CallSite where = CallSite::Current()) const;
    Body* Lookup(BodyHandle h);
    Collider* Lookup(ColliderHandle h);
    ColliderHandle HandleOf(uint32_t index) const { return {index, m_colliders[index].generation}; }

    void UpdateWorldShape(uint32_t index);    // follow the body
    void Teleported(uint32_t index);          // shape, pose or place changed: no sweep from the old place
    void TeleportBodyColliders(uint32_t body);
    void EndContacts(Collider& c);
    void Unlink(uint32_t collider);
    void UpdateInertia(uint32_t body);
    glm::mat3 WorldInverseInertia(uint32_t body);
    Vector3 PositionOf(uint32_t i) const { return {m_motion.px[i], m_motion.py[i], m_motion.pz[i]}; }
    Quaternion RotationOf(uint32_t i) const { return {m_motion.qw[i], m_motion.qx[i], m_motion.qy[i], m_motion.qz[i]}; }
    Vector3 VelocityOf(uint32_t i) const { return {m_motion.vx[i], m_motion.vy[i], m_motion.vz[i]}; }
    Vector3 AngularVelocityOf(uint32_t i) const { return {m_motion.wx[i], m_motion.wy[i], m_motion.wz[i]}; }
    void StorePosition(uint32_t i, const Vector3& p);
    void StoreRotation(uint32_t i, const Quaternion& q);
    void StoreVelocity(uint32_t i, const Vector3& v);
    void StoreAngularVelocity(uint32_t i, const Vector3& w);
    void UpdateCoefficients(uint32_t body);   // after a flag, drag or limit changed
    void MarkPending(uint32_t body);
    /// Bodies [first, first + count).
    static void IntegrateLinear(Motion& motion, uint32_t first, uint32_t count, const Vector3& gravity, float dt);
    static void IntegrateAngular(Motion& motion, uint32_t first, uint32_t count, float dt);
    void FindContacts();
    void UpdateBroad(uint32_t index);
    void SortBroadPhase();
    void TestPair(uint32_t a, uint32_t b);  // narrow phase of a pair whose boxes overlap

    Vector3 m_gravity;
    bool m_queriesHitTriggers = true;

    std::vector<Body> m_bodies;
    Motion m_motion;
    float m_coefficientDt = 0;             // step the damping coefficients were made for
    std::vector<uint32_t> m_pending;       // bodies with forces, torques or moves for the next step
    std::vector<uint32_t> m_freeBodies;
    int m_bodyCount = 0;

    std::vector<Collider> m_colliders;
    std::vector<QueryBall> m_queryBalls;
    std::vector<uint32_t> m_freeColliders;
    int m_colliderCount = 0;
    uint32_t m_nextSerial = 1;

    std::vector<Broad> m_broad;
    std::vector<uint32_t> m_order;         // live colliders by minimum x, kept from step to step
    std::vector<float> m_orderKey;
    bool m_orderDirty = false;             // a collider joined or left since the last step
    std::vector<Span> m_triggerSpans;      // m_order split, order kept
    std::vector<Span> m_solidSpans;
    std::vector<Contact> m_touching;       // contacts at the end of this step, by key
    std::vector<uint64_t> m_previous;      // keys of the contacts at the end of the previous step
    std::vector<Contact> m_passed;         // met and parted within this step
    std::vector<Contact> m_newContacts;
    std::vector<TriggerPair> m_enters;
};

}  // namespace engine::physics
