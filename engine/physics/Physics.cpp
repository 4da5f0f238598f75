/*
 * Ties Rigidbody and Collider components to their counterparts in the physics world. Each
 * component creates its counterpart inactive in Awake, switches it on and off with OnEnable and
 * OnDisable, and destroys it in OnDestroy. A step pushes transforms into the world, simulates,
 * pulls the results back and then sends trigger contacts. The m_synced fields hold the pose on
 * which transform and world last agreed, so a difference on either side shows which one moved.
 * Queries turn the world's user data back into Collider pointers.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {
namespace {

// Looked up on every call, so a component always reaches the engine that is current at that
// moment; it throws when there is none.
PhysicsScene& Phys() { return Engine::Current().physics(); }
physics::PhysicsWorld& W() { return Phys().world; }

// Exact on purpose: the synced values are read back from the transform itself, so an untouched
// transform compares equal without a tolerance.
bool SamePose(const Vector3& a, const Vector3& b) { return a == b; }

}  // namespace

// ---------------------------------------------------------------------------------------
// PhysicsScene

PhysicsScene::PhysicsScene() { world.Reserve(512, 1024); }

// The lists hold plain pointers and own nothing. Duplicates are not checked here, so each
// component registers once, when its handle is made, and must unregister before it goes.
void PhysicsScene::Register(Rigidbody* body) { m_bodies.push_back(body); }
void PhysicsScene::Unregister(Rigidbody* body) { m_bodies.erase(std::remove(m_bodies.begin(), m_bodies.end(), body), m_bodies.end()); }
void PhysicsScene::Register(Collider* collider) { m_colliders.push_back(collider); }
void PhysicsScene::Unregister(Collider* collider) {
    m_colliders.erase(std::remove(m_colliders.begin(), m_colliders.end(), collider), m_colliders.end());
}

// Contact hooks run last, when both loops over the bodies are finished and the transforms show the
// simulated poses. A hook can therefore create or destroy bodies without disturbing a loop.
void PhysicsScene::Step(float dt) {
    PushTransforms();
    world.Step(dt);
    PullTransforms();
    SendTriggerContacts();
}

void PhysicsScene::PushTransforms() {
    for (Rigidbody* rb : m_bodies) {
        const Transform& t = rb->transform();
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (world.IsKinematic(rb->m_body) && !SamePose(p, rb->m_syncedPosition)) {
            // A kinematic body moved by its transform sweeps there, like MovePosition.
            world.MovePosition(rb->m_body, p);
        } else if (!SamePose(p, rb->m_syncedPosition)) {
            world.SetPosition(rb->m_body, p);
        }
        if (q != rb->m_syncedRotation) world.SetRotation(rb->m_body, q);
        // Recorded before the simulation, so PullTransforms writes to the transform only when the
        // step itself changed the pose.
        rb->m_syncedPosition = p;
        rb->m_syncedRotation = q;
    }
    // A collider's pose is relative to its body, so moving the body alone sends nothing. With no
    // rotation, a body at x = 10 and its child collider at x = 12 give 2, and after a move to 15
    // and 17 still 2.
    for (Collider* c : m_colliders) {
        Rigidbody* body = c->m_body.Get();
        const physics::Pose pose = c->PoseNow(body);
        if (pose.position != c->m_syncedPosition || pose.rotation != c->m_syncedRotation || pose.scale != c->m_syncedScale) {
            world.SetColliderPose(c->m_collider, pose);
            c->m_syncedPosition = pose.position;
            c->m_syncedRotation = pose.rotation;
            c->m_syncedScale = pose.scale;
        }
        // The trigger flag and the layer can change without a call into physics, so they are
        // compared with the world's values on every step.
        if (world.IsTrigger(c->m_collider) != c->isTrigger) world.SetTrigger(c->m_collider, c->isTrigger);
        const int layer = c->gameObject().layer();
        if (world.GetLayer(c->m_collider) != layer) world.SetLayer(c->m_collider, layer);
    }
}

void PhysicsScene::PullTransforms() {
    for (Rigidbody* rb : m_bodies) {
        // While a body is off its transform is the truth, and OnEnable takes the pose from there;
        // writing the world's pose back would undo a move made in the meantime.
        if (!rb->isActiveAndEnabled()) continue;
        const Vector3 p = world.GetPosition(rb->m_body);
        const Quaternion q = world.GetRotation(rb->m_body);
        if (p == rb->m_syncedPosition && q == rb->m_syncedRotation) continue;
        rb->transform().SetPositionAndRotation(p, q);
        // Read back what the transform holds, so that rounding through a parent is not taken for a move.
        rb->m_syncedPosition = rb->transform().position();
        rb->m_syncedRotation = rb->transform().rotation();
    }
}

void PhysicsScene::SendTriggerContacts() {
    // Copied: a contact hook may query the world, and the list is only valid until the next step.
    m_enters.assign(world.TriggerEnters().begin(), world.TriggerEnters().end());
    for (const physics::TriggerPair& pair : m_enters) {
        auto* a = static_cast<Collider*>(world.GetColliderUserData(pair.trigger));
        auto* b = static_cast<Collider*>(world.GetColliderUserData(pair.other));
        if (!a || !b) continue;
        // Held as Refs and fetched again for each side, because the first side's hook may destroy
        // either collider.
        const Ref<Collider> refA(a), refB(b);
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? refA.Get() : refB.Get();
            Collider* other = side == 0 ? refB.Get() : refA.Get();
            // An earlier contact of this step may have switched either off.
            if (!self || !other || !self->isActiveAndEnabled() || !other->isActiveAndEnabled()) break;
            SceneObject* targets[2] = {&self->gameObject(), nullptr};
            // A collider on a child object also reports to the object that carries its body. When
            // both are the same object the second target stays null, so it is told once.
            if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
            for (SceneObject* target : targets)
                if (target) Engine::Current().SendTriggerEnter(*target, *other);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Rigidbody

void Rigidbody::Awake() {
    // Collider::Awake may already have called this to get a handle; the later regular call must
    // not create a second body.
    if (m_body) return;
    physics::BodyDesc d;
    d.position = transform().position();
    d.rotation = transform().rotation();
    d.mass = mass;
    d.drag = drag;
    d.angularDrag = angularDrag;
    d.useGravity = useGravity;
    d.isKinematic = isKinematic;
    // Created inactive; the body takes part only once OnEnable switches it on.
    d.active = false;
    d.userData = this;
    m_body = W().CreateBody(d);
    m_syncedPosition = d.position;
    m_syncedRotation = d.rotation;
    Phys().Register(this);
}

void Rigidbody::OnEnable() {
    W().SetBodyActive(m_body, true);
    // A pooled object comes back where its transform now is, not where it was parked.
    const Vector3 p = transform().position();
    const Quaternion q = transform().rotation();
    if (p != m_syncedPosition) W().SetPosition(m_body, p);
    if (q != m_syncedRotation) W().SetRotation(m_body, q);
    m_syncedPosition = p;
    m_syncedRotation = q;
}

void Rigidbody::OnDisable() { W().SetBodyActive(m_body, false); }

void Rigidbody::OnDestroy() {
    Phys().Unregister(this);
    W().DestroyBody(m_body);
    // An empty handle makes the guard in Awake pass again and tells a collider that this body has
    // no counterpart.
    m_body = {};
}

Vector3 Rigidbody::position() const { return W().GetPosition(m_body); }
Quaternion Rigidbody::rotation() const { return W().GetRotation(m_body); }

// Writes both sides, then reads the position back from the transform, because conversion through a
// parent may round it. Storing p itself could make the next PushTransforms see a move that nobody
// made.
void Rigidbody::SetPosition(const Vector3& p) {
    W().SetPosition(m_body, p);
    transform().SetPosition(p);
    m_syncedPosition = transform().position();
}

void Rigidbody::SetRotation(const Quaternion& q) {
    W().SetRotation(m_body, q);
    transform().SetRotation(q);
    m_syncedRotation = transform().rotation();
}

void Rigidbody::MovePosition(const Vector3& p) { W().MovePosition(m_body, p); }
void Rigidbody::MoveRotation(const Quaternion& q) { W().MoveRotation(m_body, q); }
Vector3 Rigidbody::velocity() const { return W().GetVelocity(m_body); }
void Rigidbody::SetVelocity(const Vector3& v) { W().SetVelocity(m_body, v); }
Vector3 Rigidbody::angularVelocity() const { return W().GetAngularVelocity(m_body); }
void Rigidbody::SetAngularVelocity(const Vector3& w) { W().SetAngularVelocity(m_body, w); }
void Rigidbody::AddForce(const Vector3& force, physics::ForceMode mode) { W().AddForce(m_body, force, mode); }
void Rigidbody::AddTorque(const Vector3& torque, physics::ForceMode mode) { W().AddTorque(m_body, torque, mode); }
// Awake copies the public field into the world and PushTransforms does not compare it later, so a
// change at run time has to go through this setter. The same holds for gravity, mass and drag
// below.
void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    W().SetKinematic(m_body, kinematic);
}
void Rigidbody::SetUseGravity(bool gravity) {
    useGravity = gravity;
    W().SetUseGravity(m_body, gravity);
}
void Rigidbody::SetMass(float m) {
    mass = m;
    W().SetMass(m_body, m);
}
void Rigidbody::SetDrag(float d) {
    drag = d;
    W().SetDrag(m_body, d);
}

// ---------------------------------------------------------------------------------------
// Collider

Rigidbody* Collider::attachedRigidbody() const { return m_body.Get(); }

// Gives the world pose when there is no body, otherwise the pose in the body's frame. The scale is
// the full world scale in both cases, so offsets stay in world units.
physics::Pose Collider::PoseNow(Rigidbody* body) const {
    const Transform& t = transform();
    physics::Pose pose;
    pose.scale = t.lossyScale();
    if (!body) {
        pose.position = t.position();
        pose.rotation = t.rotation();
        return pose;
    }
    const Transform& bt = body->transform();
    // On the body's own object the offset is none by definition; the default pose avoids rounding
    // from the inverse below.
    if (&bt == &t) return pose;
    // For a body at (10, 0, 0) turned 90 degrees about y and a collider at (10, 0, -2), the
    // difference (0, 0, -2) turns back into the local offset (2, 0, 0).
    const Quaternion inv = glm::inverse(bt.rotation());
    pose.position = inv * (t.position() - bt.position());
    pose.rotation = inv * t.rotation();
    return pose;
}

// Searches from this object upwards and takes the nearest Rigidbody. The body must have its handle
// before the collider is described, hence the early Awake call below.
void Collider::Awake() {
    Rigidbody* body = nullptr;
    for (Transform* at = &transform(); at && !body; at = at->parent()) body = at->gameObject().GetComponent<Rigidbody>();
    if (body && !body->handle()) body->Awake();  // added after this collider on the same object
    m_body = body;
    physics::ColliderDesc d;
    d.shape = MakeShape();
    d.pose = PoseNow(body);
    d.body = body ? body->handle() : physics::BodyHandle{};
    d.layer = gameObject().layer();
    d.isTrigger = isTrigger;
    d.active = false;
    d.userData = this;
    m_collider = W().CreateCollider(d);
    m_syncedPosition = d.pose.position;
    m_syncedRotation = d.pose.rotation;
    m_syncedScale = d.pose.scale;
    Phys().Register(this);
}

void Collider::RefreshShape() {
    // Before Awake there is no handle and nothing to do, since Awake builds the shape from the
    // current fields anyway.
    if (m_collider) W().SetColliderShape(m_collider, MakeShape());
}

void Collider::OnEnable() {
    // The flag may have changed since the last push; it is set before activation so that the
    // collider does not come back under its old role.
    W().SetTrigger(m_collider, isTrigger);
    W().SetColliderActive(m_collider, true);
}

void Collider::OnDisable() { W().SetColliderActive(m_collider, false); }

void Collider::OnDestroy() {
    Phys().Unregister(this);
    W().DestroyCollider(m_collider);
    m_collider = {};
}

// ---------------------------------------------------------------------------------------
// Queries

namespace Physics {

// On a miss the caller's hit is left untouched. A hit on something without user data fills the
// fields but still returns false.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, physics::LayerMask mask) {
    physics::RaycastHit h;
    if (!W().Raycast(ray.origin, ray.direction, maxDistance, mask, h)) return false;
    hit.collider = static_cast<Collider*>(h.userData);
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    return hit.collider != nullptr;
}

// Replaces the contents of out. The shared buffer only saves allocations: the next query
// overwrites it, while the pointers copied into out remain with the caller.
int OverlapSphere(const Vector3& centre, float radius, std::vector<Collider*>& out, physics::LayerMask mask) {
    out.clear();
    auto& buffer = Phys().queryBuffer;
    W().OverlapSphere(centre, radius, mask, buffer);
    for (const auto& h : buffer)
        if (auto* c = static_cast<Collider*>(W().GetColliderUserData(h))) out.push_back(c);
    return static_cast<int>(out.size());
}

Vector3 Gravity() { return W().Gravity(); }
void SetGravity(const Vector3& g) { W().SetGravity(g); }
physics::PhysicsWorld& World() { return W(); }

}  // namespace Physics
}  // namespace engine
