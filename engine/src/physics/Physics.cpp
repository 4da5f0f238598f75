#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Report.h"
#include "physics/PhysicsScene.h"

namespace engine {
namespace {

PhysicsScene& Phys() { return Engine::Current().physics(); }
physics::PhysicsWorld& W() { return Phys().world; }

bool SamePose(const Vector3& a, const Vector3& b) { return a == b; }

}  // namespace

// ---------------------------------------------------------------------------------------
// PhysicsScene

PhysicsScene::PhysicsScene() {
    world.Reserve(512, 1024);
    m_bodies.reserve(512);
    m_colliders.reserve(1024);
    queryBuffer.reserve(1024);  // an overlap can find every collider
}

// Swap-removal by a kept slot: the lists' order does not matter, each entry syncs on its own.
template <class T>
void PhysicsScene::RemoveAt(std::vector<T*>& list, T* item) {
    const size_t slot = item->m_sceneSlot;
    if (slot >= list.size() || list[slot] != item) return;
    list[slot] = list.back();
    list[slot]->m_sceneSlot = slot;
    list.pop_back();
}

void PhysicsScene::Register(RigidBody* body) {
    if (body->m_sceneSlot < m_bodies.size() && m_bodies[body->m_sceneSlot] == body) return;
    body->m_sceneSlot = m_bodies.size();
    m_bodies.push_back(body);
}
void PhysicsScene::Unregister(RigidBody* body) { RemoveAt(m_bodies, body); }
void PhysicsScene::Register(Collider* collider) {
    collider->m_sceneSlot = m_colliders.size();
    m_colliders.push_back(collider);
}
void PhysicsScene::Unregister(Collider* collider) { RemoveAt(m_colliders, collider); }

void PhysicsScene::Step(float dt) {
    PushTransforms();
    world.Step(dt);
    PullTransforms();
    SendTriggerContacts();
}

void PhysicsScene::PushTransforms() {
    for (RigidBody* rb : m_bodies) {
        const Transform& t = rb->transform();
        // Unchanged since the last sync: its pose is still the synced one.
        const uint64_t version = t.PoseVersion();
        if (version == rb->m_syncedVersion) continue;
        rb->m_syncedVersion = version;
        const Vector3 p = t.Position();
        const Quaternion q = t.Rotation();
        if (world.IsKinematic(rb->m_body) && !SamePose(p, rb->m_syncedPosition)) {
            // A kinematic body moved by its transform sweeps there, like MoveTo.
            world.MoveTo(rb->m_body, p);
        } else if (!SamePose(p, rb->m_syncedPosition)) {
            world.SetPosition(rb->m_body, p);
        }
        if (q != rb->m_syncedRotation) world.SetRotation(rb->m_body, q);
        rb->m_syncedPosition = p;
        rb->m_syncedRotation = q;
    }
    for (Collider* c : m_colliders) {
        // Its body is itself or above it, so its own version covers the body's moves too.
        const uint64_t version = c->transform().PoseVersion();
        if (version != c->m_syncedVersion) {
            c->m_syncedVersion = version;
            RigidBody* body = c->m_body.Get();
            const physics::Pose pose = c->PoseNow(body);
            if (pose.position != c->m_syncedPosition || pose.rotation != c->m_syncedRotation || pose.scale != c->m_syncedScale) {
                world.SetColliderPose(c->m_collider, pose);
                c->m_syncedPosition = pose.position;
                c->m_syncedRotation = pose.rotation;
                c->m_syncedScale = pose.scale;
            }
        }
        if (world.IsTrigger(c->m_collider) != c->trigger) world.SetTrigger(c->m_collider, c->trigger);
        const int layer = c->sceneObject().layer();
        if (world.GetLayer(c->m_collider) != layer) world.SetLayer(c->m_collider, layer);
    }
}

void PhysicsScene::PullTransforms() {
    for (RigidBody* rb : m_bodies) {
        if (!rb->IsLive()) continue;
        // Where the step started, for drawing between the two.
        rb->m_fromPosition = rb->m_syncedPosition;
        rb->m_fromRotation = rb->m_syncedRotation;
        const Vector3 p = world.GetPosition(rb->m_body);
        const Quaternion q = world.GetRotation(rb->m_body);
        if (p == rb->m_syncedPosition && q == rb->m_syncedRotation) continue;
        // Transform::SetPose and the read-back below, with the parent's rotation found once.
        // The same operations in the same order, so poses stay bit for bit what they were.
        Transform& t = rb->transform();
        if (const Transform* parent = t.parent()) {
            const Quaternion parentRotation = parent->Rotation();
            t.m_localPosition = parent->ToLocal(p);
            t.m_localRotation = glm::normalize(glm::inverse(parentRotation) * q);
            t.Touch();
            // Read back what the transform holds, so that rounding through a parent is not taken for a move.
            rb->m_syncedPosition = parent->ToWorld(t.m_localPosition);
            rb->m_syncedRotation = parentRotation * t.m_localRotation;
        } else {
            t.m_localPosition = p;
            t.m_localRotation = glm::normalize(q);
            t.Touch();
            rb->m_syncedPosition = p;
            rb->m_syncedRotation = t.m_localRotation;
        }
        // Just touched, so its own version is the newest of its chain.
        rb->m_syncedVersion = t.m_version;
    }
}

void PhysicsScene::BeginDraw(float alpha, bool move) {
    m_moved.clear();
    if (!move && !m_trackMotion) return;
    bool flying = false, seen = false, seenUninterpolated = false;
    for (RigidBody* rb : m_bodies) {
        if (!rb->IsLive() || rb->kinematic) continue;
        Transform& t = rb->transform();
        // Moved by game code since the step: it is drawn where that code put it.
        if (t.PoseVersion() != rb->m_syncedVersion) continue;
        const bool moving = rb->m_fromPosition != rb->m_syncedPosition || rb->m_fromRotation != rb->m_syncedRotation;
        const Vector3 p = glm::mix(rb->m_fromPosition, rb->m_syncedPosition, alpha);
        const Quaternion q = glm::slerp(rb->m_fromRotation, rb->m_syncedRotation, alpha);
        if (m_trackMotion && moving) {
            flying = true;
            seen = seen || p != rb->m_drawnPosition || q != rb->m_drawnRotation;
            seenUninterpolated = seenUninterpolated || rb->m_syncedPosition != rb->m_drawnUninterpolated;
        }
        rb->m_drawnPosition = p;
        rb->m_drawnRotation = q;
        rb->m_drawnUninterpolated = rb->m_syncedPosition;
        if (!move || !moving) continue;
        m_moved.push_back({&t, t.m_localPosition, t.m_localRotation});
        if (const Transform* parent = t.parent()) {
            t.m_localPosition = parent->ToLocal(p);
            t.m_localRotation = glm::normalize(glm::inverse(parent->Rotation()) * q);
        } else {
            t.m_localPosition = p;
            t.m_localRotation = q;
        }
    }
    if (flying) {
        ++m_motion.framesInFlight;
        m_motion.stillFrames += !seen;
        m_motion.stillFramesUninterpolated += !seenUninterpolated;
    }
}

void PhysicsScene::EndDraw() {
    // Written back without a new pose version: for the game and the next step nothing moved.
    for (const MovedForDrawing& m : m_moved) {
        m.transform->m_localPosition = m.position;
        m.transform->m_localRotation = m.rotation;
    }
    m_moved.clear();
}

void PhysicsScene::SendTriggerContacts() {
    // Copied: a contact hook may query the world, and the list is only valid until the next step.
    // Kept as roomy as the world's own list, which is sized for its colliders at their creation.
    if (m_enters.capacity() < world.TriggerEnters().capacity()) m_enters.reserve(world.TriggerEnters().capacity());
    m_enters.assign(world.TriggerEnters().begin(), world.TriggerEnters().end());
    for (const physics::TriggerPair& pair : m_enters) {
        auto* a = static_cast<Collider*>(world.GetColliderUserData(pair.trigger));
        auto* b = static_cast<Collider*>(world.GetColliderUserData(pair.other));
        if (!a || !b) continue;
        const Ref<Collider> refA(a), refB(b);
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? refA.Get() : refB.Get();
            Collider* other = side == 0 ? refB.Get() : refA.Get();
            // An earlier contact of this step may have switched either off.
            if (!self || !other || !self->IsLive() || !other->IsLive()) break;
            SceneObject* targets[2] = {&self->sceneObject(), nullptr};
            if (RigidBody* rb = self->body(); rb && &rb->sceneObject() != targets[0]) targets[1] = &rb->sceneObject();
            for (SceneObject* target : targets)
                if (target) Engine::Current().SendOverlap(*target, *other);
        }
    }
}

// ---------------------------------------------------------------------------------------
// RigidBody

void RigidBody::OnCreate() {
    if (m_body) return;
    physics::BodyDesc d;
    d.position = transform().Position();
    d.rotation = transform().Rotation();
    d.mass = mass;
    d.drag = drag;
    d.spinDrag = spinDrag;
    d.gravity = gravity;
    d.kinematic = kinematic;
    d.active = false;
    d.userData = this;
    m_body = W().CreateBody(d);
    m_syncedPosition = d.position;
    m_syncedRotation = d.rotation;
}

void RigidBody::OnActivate() {
    Phys().Register(this);
    W().SetBodyActive(m_body, true);
    // A pooled object comes back where its transform now is, not where it was parked.
    const Vector3 p = transform().Position();
    const Quaternion q = transform().Rotation();
    if (p != m_syncedPosition) W().SetPosition(m_body, p);
    if (q != m_syncedRotation) W().SetRotation(m_body, q);
    m_syncedPosition = m_fromPosition = p;
    m_syncedRotation = m_fromRotation = q;
}

void RigidBody::OnDeactivate() {
    W().SetBodyActive(m_body, false);
    // Parked with its object, it and all its colliders are off and it is put where its
    // transform is when it comes back, so the steps need not look at it meanwhile. Switched
    // off alone, its live colliders still follow its transform; a kinematic one's moves while
    // parked are dropped by the world yet count as synced, so it is followed as it always was.
    if (!sceneObject().IsActiveInTree() && !W().IsKinematic(m_body)) Phys().Unregister(this);
}

void RigidBody::OnDestroyed() {
    Phys().Unregister(this);
    W().DestroyBody(m_body);
    m_body = {};
}

Vector3 RigidBody::Position() const { return W().GetPosition(m_body); }
Quaternion RigidBody::Rotation() const { return W().GetRotation(m_body); }

void RigidBody::SetPosition(const Vector3& p) {
    W().SetPosition(m_body, p);
    transform().SetPosition(p);
    m_syncedPosition = m_fromPosition = transform().Position();
}

void RigidBody::SetRotation(const Quaternion& q) {
    W().SetRotation(m_body, q);
    transform().SetRotation(q);
    m_syncedRotation = m_fromRotation = transform().Rotation();
}

void RigidBody::MoveTo(const Vector3& p) { W().MoveTo(m_body, p); }
void RigidBody::TurnTo(const Quaternion& q) { W().TurnTo(m_body, q); }
Vector3 RigidBody::velocity() const { return W().GetVelocity(m_body); }
void RigidBody::SetVelocity(const Vector3& v) { W().SetVelocity(m_body, v); }
Vector3 RigidBody::spin() const { return W().GetAngularVelocity(m_body); }
void RigidBody::SetSpin(const Vector3& w) { W().SetSpin(m_body, w); }
void RigidBody::ApplyForce(const Vector3& force) { W().ApplyForce(m_body, force); }
void RigidBody::ApplyImpulse(const Vector3& impulse) { W().ApplyImpulse(m_body, impulse); }
void RigidBody::ApplyTorque(const Vector3& torque) { W().ApplyTorque(m_body, torque); }
void RigidBody::ApplyTorqueImpulse(const Vector3& torque) { W().ApplyTorqueImpulse(m_body, torque); }
void RigidBody::SetKinematic(bool kinematic) {
    this->kinematic = kinematic;
    W().SetKinematic(m_body, kinematic);
    if (kinematic && m_body) Phys().Register(this);
}
void RigidBody::SetGravityOn(bool gravity) {
    this->gravity = gravity;
    W().SetGravityOn(m_body, gravity);
}
void RigidBody::SetMass(float m) {
    mass = m;
    W().SetMass(m_body, m);
}
void RigidBody::SetDrag(float d) {
    drag = d;
    W().SetDrag(m_body, d);
}

// ---------------------------------------------------------------------------------------
// Collider

RigidBody* Collider::body() const { return m_body.Get(); }

physics::Pose Collider::PoseNow(RigidBody* body) const {
    const Transform& t = transform();
    physics::Pose pose;
    pose.scale = t.WorldScale();
    if (!body) {
        pose.position = t.Position();
        pose.rotation = t.Rotation();
        return pose;
    }
    const Transform& bt = body->transform();
    if (&bt == &t) return pose;
    const Quaternion inv = glm::inverse(bt.Rotation());
    pose.position = inv * (t.Position() - bt.Position());
    pose.rotation = inv * t.Rotation();
    return pose;
}

void Collider::OnCreate() {
    RigidBody* body = nullptr;
    for (Transform* at = &transform(); at && !body; at = at->parent()) body = at->sceneObject().Get<RigidBody>();
    if (body && !body->handle()) body->OnCreate();  // added after this collider on the same object
    m_body = body;
    physics::ColliderDesc d;
    d.shape = MakeShape();
    d.pose = PoseNow(body);
    d.body = body ? body->handle() : physics::BodyHandle{};
    d.layer = sceneObject().layer();
    d.trigger = trigger;
    d.active = false;
    d.userData = this;
    m_collider = W().CreateCollider(d);
    m_syncedPosition = d.pose.position;
    m_syncedRotation = d.pose.rotation;
    m_syncedScale = d.pose.scale;
    Phys().Register(this);
}

void Collider::RefreshShape() {
    if (m_collider) W().SetColliderShape(m_collider, MakeShape());
}

void Collider::OnActivate() {
    // Its body may be switched off and left out of the steps: the collider needs it followed.
    if (RigidBody* b = m_body.Get(); b && b->handle()) Phys().Register(b);
    W().SetTrigger(m_collider, trigger);
    W().SetColliderActive(m_collider, true);
}

void Collider::OnDeactivate() { W().SetColliderActive(m_collider, false); }

void Collider::OnDestroyed() {
    Phys().Unregister(this);
    W().DestroyCollider(m_collider);
    m_collider = {};
}

// ---------------------------------------------------------------------------------------
// Queries

namespace Physics {

bool Raycast(const Ray& ray, RayHit& hit, float maxDistance, physics::LayerMask mask) {
    physics::RayHit h;
    if (!W().Raycast(ray.origin, ray.direction, maxDistance, mask, h)) return false;
    hit.collider = static_cast<Collider*>(h.userData);
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    return hit.collider != nullptr;
}

int SphereOverlap(const Vector3& centre, float radius, std::vector<Collider*>& out, physics::LayerMask mask) {
    out.clear();
    auto& buffer = Phys().queryBuffer;
    W().SphereOverlap(centre, radius, mask, buffer);
    for (const auto& h : buffer)
        if (auto* c = static_cast<Collider*>(W().GetColliderUserData(h))) out.push_back(c);
    return static_cast<int>(out.size());
}

void TrackDrawnMotion(bool on) {
    Phys().TrackMotion(on);
    if (!on) {
        Report::RemoveSection("motion");
        return;
    }
    Report::SetSection("motion", [] {
        const PhysicsScene::MotionCounts& m = Phys().motion();
        const auto pct = [&](long long n) { return m.framesInFlight ? 100.0 * static_cast<double>(n) / static_cast<double>(m.framesInFlight) : 0.0; };
        return nlohmann::json{{"frames_in_flight", m.framesInFlight},
                              {"still_frames", m.stillFrames},
                              {"still_frames_pct", pct(m.stillFrames)},
                              {"still_frames_pct_uninterpolated", pct(m.stillFramesUninterpolated)}};
    });
}

Vector3 Gravity() { return W().Gravity(); }
void SetGravity(const Vector3& g) { W().SetGravity(g); }
physics::PhysicsWorld& World() { return W(); }

}  // namespace Physics
}  // namespace engine
