/*
 * Moves bodies under gravity, damping and applied forces, reports pairs in which a trigger starts
 * to touch another collider, and answers ray and sphere queries; contacts are only reported and
 * never push bodies apart. Handles pair a slot index with a generation, and a body's position and
 * velocity live in parallel arrays of m_motion under that same index. Step turns stored forces
 * into velocity, runs the kernels, applies requested moves, carries colliders along and then looks
 * for contacts. Setters that place something go through Teleported, which rebuilds a collider's
 * derived shapes, while queries scan m_queryBalls and need no Step.
 */
#include "engine/physics/PhysicsWorld.h"
// Sections, each opening with a "// [SECTION] " line: helpers, bodies, colliders, simulation, queries, interface.

#include "physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/Misuse.h"

namespace engine::physics {

using detail::CoreKind;
using detail::WorldShape;

// [SECTION] helpers
namespace {

constexpr float kPi = 3.14159265358979f;

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Rotation by an angular velocity over dt: exact axis-angle, with series for small angles so
// that the common case needs no sin or cos.
Quaternion Integrate(const Quaternion& q, const Vector3& w, float dt) {
    const float tx = w.x * dt, ty = w.y * dt, tz = w.z * dt;
    const float angleSquared = tx * tx + ty * ty + tz * tz;
    // Returns q untouched when nothing turns, so a resting body gathers no rounding error; it also
    // keeps the division by angle below away from zero.
    if (angleSquared == 0) return q;
    float c, s;  // cos(angle / 2) and sin(angle / 2) / angle
    // The bound is the square of half a radian. For example, 10 rad/s over 0.02 s turns 0.2 rad,
    // so angleSquared is 0.04 and c becomes 1 - 0.005 + 0.000004 = 0.995004, which is cos(0.1).
    if (angleSquared < 0.25f) {
        // Truncation error below 4e-7 at this bound.
        c = 1 - angleSquared * (1.0f / 8) + angleSquared * angleSquared * (1.0f / 384);
        s = 0.5f - angleSquared * (1.0f / 48) + angleSquared * angleSquared * (1.0f / 3840);
    } else {
        const float angle = std::sqrt(angleSquared);
        c = std::cos(angle * 0.5f);
        s = std::sin(angle * 0.5f) / angle;
    }
    // s already holds the division by the angle, so multiplying the unnormalised turn by it gives
    // axis * sin(angle / 2) directly.
    const float x = tx * s, y = ty * s, z = tz * s;
    // (c, x, y, z) * q, written out: the generic quaternion product compiled to slower code.
    const float rw = c * q.w - x * q.x - y * q.y - z * q.z;
    const float rx = c * q.x + x * q.w + y * q.z - z * q.y;
    const float ry = c * q.y + y * q.w + z * q.x - x * q.z;
    const float rz = c * q.z + z * q.w + x * q.y - y * q.x;
    // Both factors are unit to float precision, so one Newton step for 1 / |r| renormalises
    // without a square root or a division.
    const float k = 1.5f - 0.5f * (rw * rw + rx * rx + ry * ry + rz * rz);
    // If rounding left a squared length of 1.0002, k is 0.9999 and brings the length from 1.0001
    // back to 1. The step only converges close to 1, which is why rotations are normalised before
    // they are stored.
    return Quaternion(rw * k, rx * k, ry * k, rz * k);
}

int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }
// The mask must be all ones or all zeros; anything else would blend the bits of the two floats
// into an unrelated number.
float Select(int32_t mask, float ifSet, float otherwise) {
    return std::bit_cast<float>((Bits(ifSet) & mask) | (Bits(otherwise) & ~mask));
}

// The integration loops over all body slots. Free functions, because only restrict-qualified
// parameters tell the compiler that the arrays do not overlap, and without branches, so that
// they run four bodies at a time. Bodies that must not move have gravity 0, damping 1 and
// moving 0 and come out unchanged.
void LinearKernel(uint32_t n, float* __restrict px, float* __restrict py, float* __restrict pz, float* __restrict vx,
                  float* __restrict vy, float* __restrict vz, const float* __restrict moving,
                  const float* __restrict gravity, const float* __restrict damping, float gx, float gy, float gz,
                  float dt) {
    // The velocity is updated first and the position then moves by the new velocity. gx, gy and gz
    // arrive already multiplied by dt: with gravity -10, dt 0.02 and no drag, a resting body gets
    // velocity -0.2 and moves by -0.004 in its first step.
    for (uint32_t i = 0; i < n; ++i) {
        // Damping multiplies the sum, so the gravity gained in this step is damped too.
        const float x = (vx[i] + gx * gravity[i]) * damping[i];
        const float y = (vy[i] + gy * gravity[i]) * damping[i];
        const float z = (vz[i] + gz * gravity[i]) * damping[i];
        vx[i] = x, vy[i] = y, vz[i] = z;
        // Masking dt by moving stops the position change without a branch.
        const float step = dt * moving[i];
        px[i] += x * step, py[i] += y * step, pz[i] += z * step;
    }
}

// Rotation by the angle w * dt, with series for cos(a / 2) and sin(a / 2) / a that are good to
// 4e-7 below a = 0.5. Larger turns and speeds over the limit are marked `exact` and left to the
// caller, which keeps square roots (and their error handling) out of this loop. The choices are
// made on the bits of non-negative floats (which order like integers) and applied as bit masks:
// floating-point compares and selects would keep the compiler from running it four at a time.
void AngularKernel(uint32_t n, float* __restrict qw, float* __restrict qx, float* __restrict qy, float* __restrict qz,
                   float* __restrict wx, float* __restrict wy, float* __restrict wz, const float* __restrict moving,
                   const float* __restrict damping, const float* __restrict maxSpeedSquared, float* __restrict exact,
                   float dt) {
    for (uint32_t i = 0; i < n; ++i) {
        // Damping is written back for each body, including those marked exact, so the caller's
        // second pass must not apply it again.
        const float x = wx[i] * damping[i], y = wy[i] * damping[i], z = wz[i] * damping[i];
        wx[i] = x, wy[i] = y, wz[i] = z;
        const float step = dt * moving[i];
        const float tx = x * step, ty = y * step, tz = z * step;
        // The squared turn angle of this step. It is a sum of squares, so it is never negative,
        // which the integer comparisons below rely on.
        const float a2 = tx * tx + ty * ty + tz * tz;
        const float c = 1 - a2 * (1.0f / 8) + a2 * a2 * (1.0f / 384);
        const float s = 0.5f - a2 * (1.0f / 48) + a2 * a2 * (1.0f / 3840);
        const float rx = tx * s, ry = ty * s, rz = tz * s;
        const float w0 = qw[i], x0 = qx[i], y0 = qy[i], z0 = qz[i];
        const float nw = c * w0 - rx * x0 - ry * y0 - rz * z0;
        const float nx = c * x0 + rx * w0 + ry * z0 - rz * y0;
        const float ny = c * y0 + ry * w0 + rz * x0 - rx * z0;
        const float nz = c * z0 + rz * w0 + rx * y0 - ry * x0;
        // Both factors are unit to float precision: one Newton step for 1 / |q| renormalises.
        const float k = 1.5f - 0.5f * (nw * nw + nx * nx + ny * ny + nz * nz);
        // The comparison yields 0 or 1, and negating it gives a mask of no bits or all bits. A
        // turn of exactly zero has zero bits and leaves the rotation as it was.
        const int32_t turning = -static_cast<int32_t>(Bits(a2) > 0);
        // The series result is taken only if the body turns, by less than 0.5 rad, and is within
        // its speed limit. At 30 rad/s and dt 0.02 the turn is 0.6, a2 is 0.36 against 0.25, so
        // the body is marked exact instead. A limit of infinity lets every finite speed pass.
        const int32_t take = turning & -static_cast<int32_t>(Bits(a2) < Bits(0.25f)) &
                             -static_cast<int32_t>(Bits(x * x + y * y + z * z) <= Bits(maxSpeedSquared[i]));
        // A rotation that is not taken stays at its old value, because IntegrateAngular starts
        // again from it for bodies marked exact.
        qw[i] = Select(take, nw * k, w0);
        qx[i] = Select(take, nx * k, x0);
        qy[i] = Select(take, ny * k, y0);
        qz[i] = Select(take, nz * k, z0);
        exact[i] = Select(turning & ~take, 1.0f, 0.0f);
    }
}

// Inertia of a unit mass of the shape about its centre, in its own axes, and its volume.
Vector3 UnitInertia(const WorldShape& s, float& volume) {
    // A box with half extents of 0.5 has full edges of 1, so its volume is 1 and each moment is (1
    // + 1) / 12 = 1/6.
    if (s.kind == CoreKind::Box) {
        const Vector3 e = s.halfExtents * 2.0f;
        volume = e.x * e.y * e.z;
        return Vector3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 12.0f;
    }
    // Balls and capsules share one formula: a cylinder plus two half balls that together make one
    // ball. With a zero half segment the cylinder vanishes and both moments become 0.4 * r * r.
    const float r = s.radius;
    const float length = 2 * glm::length(s.halfSegment);
    const float cylinder = kPi * r * r * length;
    const float ball = 4.0f / 3.0f * kPi * r * r * r;
    volume = cylinder + ball;
    // A shape without volume would divide by zero below; UpdateInertia gives it no share of the
    // mass, as that share follows volume.
    if (volume <= 0) return Vector3(0);
    // The unit mass is split by volume. For radius 0.5 and length 1 the cylinder has 0.785 and the
    // ball 0.524, so fc is 0.6 and fb 0.4; along comes to 0.115 and across to 0.3025.
    const float fc = cylinder / volume, fb = ball / volume;
    const float along = fc * r * r / 2 + fb * 0.4f * r * r;
    // The ball part is moved out to the segment's ends. The 3 * length * r / 8 term is there
    // because a half ball's centre of mass lies 3r/8 beyond its flat face.
    const float across = fc * (length * length / 12 + r * r / 4) +
                         fb * (0.4f * r * r + length * length / 4 + 3 * length * r / 8);
    // Along the capsule's own axis, which is y in the frame UpdateInertia uses for capsules.
    return Vector3(across, along, across);
}

// Combines the shape's own size, the pose and a body transform into one placed shape. The scale
// comes from the pose alone, and the result depends only on the arguments, so Teleported can pass
// an identity body to get the shape in body space.
WorldShape PlaceShape(const Shape& s, const Pose& pose, const Vector3& bodyPosition, const Quaternion& bodyRotation) {
    const Vector3 position = bodyPosition + bodyRotation * pose.position;
    const Quaternion rotation = bodyRotation * pose.rotation;
    // Sizes use the absolute scale, while the centre offset below uses the signed one: a negative
    // scale mirrors the offset without making a size negative.
    const Vector3 scale = glm::abs(pose.scale);
    WorldShape w;
    w.center = position + rotation * (pose.scale * s.center);
    switch (s.type) {
        case ShapeType::Sphere:
            w.kind = CoreKind::Point;
            // A ball stays a ball under uneven scale, grown by the largest factor: radius 0.5 with
            // scale (1, 2, 1) gives radius 1.
            w.radius = s.radius * std::max({scale.x, scale.y, scale.z});
            break;
        case ShapeType::Capsule: {
            // The value indexes vectors of three below, so it is forced into 0 to 2.
            const int axis = std::clamp(s.direction, 0, 2);
            w.kind = CoreKind::Segment;
            // Only the two axes across the capsule widen it, and the larger factor wins, so the
            // cross section stays round.
            w.radius = s.radius * MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            Vector3 local(0);
            // The height includes the round ends, so the half segment is half the height less the
            // radius. Height 2 with radius 0.5 leaves 0.5; height 0.5 with radius 0.5 would be
            // negative and becomes 0, which makes the capsule a ball in shape though its kind
            // stays Segment.
            local[axis] = std::max(s.height * scale[axis] * 0.5f - w.radius, 0.0f);
            w.halfSegment = rotation * local;
            break;
        }
        case ShapeType::Box:
            w.kind = CoreKind::Box;
            w.halfExtents = 0.5f * glm::abs(s.size) * scale;
            // The columns of this matrix are the box's edge directions; UpdateInertia and
            // UpdateWorldShape rotate them further.
            w.axes = glm::mat3_cast(rotation);
            break;
    }
    return w;
}

// Gives a pair the same key in either order: serials 7 and 3 both ways give 3 in the high half and
// 7 in the low half. Serials rather than slot indices are used because slots are reused, and a new
// collider must not inherit the contacts of the one before it.
uint64_t ContactKey(uint32_t serialA, uint32_t serialB) {
    if (serialA > serialB) std::swap(serialA, serialB);
    return (uint64_t{serialA} << 32) | serialB;
}

// An FNV-1a update. It works on raw bytes, so 0.0 and -0.0 give different hashes although they
// compare equal.
void Hash(uint64_t& h, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
}

}  // namespace

// [SECTION] bodies

PhysicsWorld::Impl::Impl(const WorldDesc& desc)
    : m_gravity(desc.gravity), m_queriesHitTriggers(desc.raysHitTriggers) {}

// Only capacity changes here; no slot is created and existing handles stay valid. Pointers into
// these vectors may not survive the call.
void PhysicsWorld::Impl::Reserve(int bodies, int colliders) {
    m_bodies.reserve(static_cast<size_t>(bodies));
    m_freeBodies.reserve(static_cast<size_t>(bodies));
    m_colliders.reserve(static_cast<size_t>(colliders));
    m_queryBalls.reserve(static_cast<size_t>(colliders));
    m_freeColliders.reserve(static_cast<size_t>(colliders));
    m_broad.reserve(static_cast<size_t>(colliders));
    m_order.reserve(static_cast<size_t>(colliders));
    m_orderKey.reserve(static_cast<size_t>(colliders));
    m_triggerSpans.reserve(static_cast<size_t>(colliders));
    m_solidSpans.reserve(static_cast<size_t>(colliders));
    // Contacts: room for every collider touching a couple of others before any growth.
    m_touching.reserve(static_cast<size_t>(colliders) * 2);
    m_previous.reserve(static_cast<size_t>(colliders) * 2);
    m_passed.reserve(static_cast<size_t>(colliders));
    m_newContacts.reserve(static_cast<size_t>(colliders));
    m_enters.reserve(static_cast<size_t>(colliders));
}

// The silent check behind handles: the index must be in range, the slot alive and the generation
// equal. After a slot is reused its generation differs, so a handle to the former body is refused.
// The pointer returned is good only until m_bodies next grows.
PhysicsWorld::Impl::Body* PhysicsWorld::Impl::Lookup(BodyHandle h) {
    if (h.index >= m_bodies.size()) return nullptr;
    Body& b = m_bodies[h.index];
    return b.alive && b.generation == h.generation ? &b : nullptr;
}

PhysicsWorld::Impl::Collider* PhysicsWorld::Impl::Lookup(ColliderHandle h) {
    if (h.index >= m_colliders.size()) return nullptr;
    Collider& c = m_colliders[h.index];
    return c.alive && c.generation == h.generation ? &c : nullptr;
}

// Lookup for public operations: a bad handle is reported through Misuse with the caller's
// location, and the null result lets the operation fall back to false or a neutral value.
PhysicsWorld::Impl::Body* PhysicsWorld::Impl::Find(BodyHandle h, CallSite where) {
    Body* b = Lookup(h);
    if (!b) Misuse(h ? "stale body handle" : "empty body handle", where);
    return b;
}

const PhysicsWorld::Impl::Body* PhysicsWorld::Impl::Find(BodyHandle h, CallSite where) const {
    // Casting const away is sound here because the lookup changes no state; it avoids a second
    // copy of the check.
    return const_cast<Impl*>(this)->Find(h, where);
}

PhysicsWorld::Impl::Collider* PhysicsWorld::Impl::Find(ColliderHandle h, CallSite where) {
    Collider* c = Lookup(h);
    if (!c) Misuse(h ? "stale collider handle" : "empty collider handle", where);
    return c;
}

const PhysicsWorld::Impl::Collider* PhysicsWorld::Impl::Find(ColliderHandle h, CallSite where) const {
    return const_cast<Impl*>(this)->Find(h, where);
}

// Uses Lookup, not Find, so that asking about a dead handle is a legitimate question and is not
// reported as misuse.
bool PhysicsWorld::Impl::IsValid(BodyHandle h) const { return const_cast<Impl*>(this)->Lookup(h) != nullptr; }
bool PhysicsWorld::Impl::IsValid(ColliderHandle h) const { return const_cast<Impl*>(this)->Lookup(h) != nullptr; }

// Takes the most recently freed slot if there is one, otherwise appends one. Every field the
// description does not set returns to its default through the assignment of a fresh Body.
BodyHandle PhysicsWorld::Impl::CreateBody(const BodyDesc& desc) {
    uint32_t index;
    if (!m_freeBodies.empty()) {
        index = m_freeBodies.back();
        m_freeBodies.pop_back();
    } else {
        index = static_cast<uint32_t>(m_bodies.size());
        m_bodies.emplace_back();
        // m_motion must grow together with m_bodies, since one index addresses both.
        m_motion.Add();
    }
    Body& b = m_bodies[index];
    // Read before the slot is reset, or the count would be lost. When it wraps, 0 is skipped, so a
    // live slot never carries generation 0.
    const uint32_t generation = b.generation + 1 == 0 ? 1 : b.generation + 1;
    b = Body{};
    b.generation = generation;
    b.alive = true;
    b.active = desc.active;
    b.kinematic = desc.kinematic;
    b.gravity = desc.gravity;
    // A mass that is zero or negative becomes 1, which keeps the division on the next line finite;
    // SetMass follows the same rule.
    b.mass = desc.mass > 0 ? desc.mass : 1;
    b.inverseMass = 1 / b.mass;
    b.drag = std::max(desc.drag, 0.0f);
    b.spinDrag = std::max(desc.spinDrag, 0.0f);
    b.maxAngularSpeed = desc.maxAngularSpeed;
    b.inertiaOverride = desc.inertia;
    b.userData = desc.userData;
    StorePosition(index, desc.position);
    // The kernels renormalise with a step that only works near unit length, so the rotation has to
    // start out as a unit quaternion.
    StoreRotation(index, glm::normalize(desc.rotation));
    StoreVelocity(index, desc.velocity);
    StoreAngularVelocity(index, desc.spin);
    // Comes after the fields are set because the kernel factors are derived from them.
    UpdateCoefficients(index);
    ++m_bodyCount;
    return {index, generation};
}

// The body's colliders outlive it: each is detached where it stands and becomes static. The loop
// ends because detaching removes the head of the list each time.
bool PhysicsWorld::Impl::DestroyBody(BodyHandle h) {
    Body* b = Find(h);
    if (!b) return false;
    while (b->firstCollider != kNone) DetachCollider(HandleOf(b->firstCollider));
    b->alive = false;
    // With alive now false this sets moving to 0, so Step leaves the empty slot out of its runs.
    UpdateCoefficients(h.index);
    m_freeBodies.push_back(h.index);
    --m_bodyCount;
    return true;
}

// Find only decides whether the handle is good; the value itself comes from the motion arrays,
// which hold the current state between steps.
Vector3 PhysicsWorld::Impl::GetPosition(BodyHandle h) const {
    return Find(h) ? PositionOf(h.index) : Vector3(0);
}

Quaternion PhysicsWorld::Impl::GetRotation(BodyHandle h) const {
    return Find(h) ? RotationOf(h.index) : kIdentityRotation;
}

// Jumps at once, keeps the velocity and cancels a pending MoveTo, which would otherwise overwrite
// this position in the next Step.
bool PhysicsWorld::Impl::SetPosition(BodyHandle h, const Vector3& position) {
    Body* b = Find(h);
    if (!b) return false;
    StorePosition(h.index, position);
    b->hasMovePosition = false;
    // Resets the colliders' previous centres as well, so triggers between the old and the new
    // place are not reported as passed.
    TeleportBodyColliders(h.index);
    return true;
}

bool PhysicsWorld::Impl::SetRotation(BodyHandle h, const Quaternion& rotation) {
    Body* b = Find(h);
    if (!b) return false;
    StoreRotation(h.index, glm::normalize(rotation));
    b->hasMoveRotation = false;
    TeleportBodyColliders(h.index);
    return true;
}

// Only records the target. Step stores it after integration, so it replaces whatever the velocity
// did to the position, and the colliders' path to it is swept for triggers. It works for kinematic
// bodies too; for one that is inactive at that Step the request is dropped.
bool PhysicsWorld::Impl::MoveTo(BodyHandle h, const Vector3& position) {
    Body* b = Find(h);
    if (!b) return false;
    b->movePosition = position;
    b->hasMovePosition = true;
    MarkPending(h.index);
    return true;
}

bool PhysicsWorld::Impl::TurnTo(BodyHandle h, const Quaternion& rotation) {
    Body* b = Find(h);
    if (!b) return false;
    // Normalised here because Step stores the value as it is.
    b->moveRotation = glm::normalize(rotation);
    b->hasMoveRotation = true;
    MarkPending(h.index);
    return true;
}

Vector3 PhysicsWorld::Impl::GetVelocity(BodyHandle h) const {
    return Find(h) ? VelocityOf(h.index) : Vector3(0);
}

// Unlike ApplyImpulse this also writes to kinematic and inactive bodies. Their velocity is kept
// but moves nothing until they count as moving again.
bool PhysicsWorld::Impl::SetVelocity(BodyHandle h, const Vector3& velocity) {
    Body* b = Find(h);
    if (!b) return false;
    StoreVelocity(h.index, velocity);
    return true;
}

Vector3 PhysicsWorld::Impl::GetAngularVelocity(BodyHandle h) const {
    return Find(h) ? AngularVelocityOf(h.index) : Vector3(0);
}

bool PhysicsWorld::Impl::SetSpin(BodyHandle h, const Vector3& w) {
    Body* b = Find(h);
    if (!b) return false;
    StoreAngularVelocity(h.index, w);
    return true;
}

bool PhysicsWorld::Impl::ApplyForce(BodyHandle h, const Vector3& force) {
    Body* b = Find(h);
    if (!b) return false;
    // A body that cannot move ignores the force but still returns true: false means only that the
    // handle was bad.
    if (b->kinematic || !b->active) return true;
    b->force += force;
    MarkPending(h.index);
    return true;
}

// Acts on the velocity at once and independently of dt: impulse 10 on mass 2 adds 5. GetVelocity
// shows it before the next Step.
bool PhysicsWorld::Impl::ApplyImpulse(BodyHandle h, const Vector3& impulse) {
    Body* b = Find(h);
    if (!b) return false;
    if (b->kinematic || !b->active) return true;
    StoreVelocity(h.index, VelocityOf(h.index) + impulse * b->inverseMass);
    return true;
}

bool PhysicsWorld::Impl::ApplyTorque(BodyHandle h, const Vector3& torque) {
    Body* b = Find(h);
    if (!b) return false;
    if (b->kinematic || !b->active) return true;
    b->torque += torque;
    MarkPending(h.index);
    return true;
}

// The immediate counterpart of ApplyTorque. It needs the inertia in world axes, so it may trigger
// the delayed recomputation in UpdateInertia.
bool PhysicsWorld::Impl::ApplyTorqueImpulse(BodyHandle h, const Vector3& torque) {
    Body* b = Find(h);
    if (!b) return false;
    if (b->kinematic || !b->active) return true;
    StoreAngularVelocity(h.index, AngularVelocityOf(h.index) + WorldInverseInertia(h.index) * torque);
    return true;
}

float PhysicsWorld::Impl::GetMass(BodyHandle h) const {
    const Body* b = Find(h);
    return b ? b->mass : 0.0f;
}

bool PhysicsWorld::Impl::SetMass(BodyHandle h, float mass) {
    Body* b = Find(h);
    if (!b) return false;
    b->mass = mass > 0 ? mass : 1;
    b->inverseMass = 1 / b->mass;
    // Inertia taken from shapes scales with mass, so it has to be recomputed; one given in the
    // description does not change with it.
    b->inertiaDirty = true;
    return true;
}

// Drag, gravity, kinematic and active state reach the kernels only through factors stored in
// m_motion, so each setter for them must end in UpdateCoefficients or the change would have no
// effect on the motion.
bool PhysicsWorld::Impl::SetDrag(BodyHandle h, float drag) {
    Body* b = Find(h);
    if (!b) return false;
    b->drag = std::max(drag, 0.0f);
    UpdateCoefficients(h.index);
    return true;
}

bool PhysicsWorld::Impl::SetSpinDrag(BodyHandle h, float spinDrag) {
    Body* b = Find(h);
    if (!b) return false;
    b->spinDrag = std::max(spinDrag, 0.0f);
    UpdateCoefficients(h.index);
    return true;
}

bool PhysicsWorld::Impl::SetGravityOn(BodyHandle h, bool gravity) {
    Body* b = Find(h);
    if (!b) return false;
    b->gravity = gravity;
    UpdateCoefficients(h.index);
    return true;
}

// Velocity is kept while a body is kinematic. Forces already collected are discarded by the next
// Step if the body is still kinematic then.
bool PhysicsWorld::Impl::SetKinematic(BodyHandle h, bool kinematic) {
    Body* b = Find(h);
    if (!b) return false;
    b->kinematic = kinematic;
    UpdateCoefficients(h.index);
    return true;
}

bool PhysicsWorld::Impl::IsKinematic(BodyHandle h) const {
    const Body* b = Find(h);
    return b && b->kinematic;
}

// Deactivating drops collected forces and requested moves but keeps the velocity. The body's
// colliders are not touched: they have an active flag of their own and go on being found by
// queries and triggers.
bool PhysicsWorld::Impl::SetBodyActive(BodyHandle h, bool active) {
    Body* b = Find(h);
    if (!b) return false;
    if (!active) {
        b->force = b->torque = Vector3(0);
        b->hasMovePosition = b->hasMoveRotation = false;
    }
    b->active = active;
    UpdateCoefficients(h.index);
    return true;
}

bool PhysicsWorld::Impl::IsBodyActive(BodyHandle h) const {
    const Body* b = Find(h);
    return b && b->active;
}

void* PhysicsWorld::Impl::GetBodyUserData(BodyHandle h) const {
    const Body* b = Find(h);
    return b ? b->userData : nullptr;
}

// Recomputes the inverse inertia in body space, called from WorldInverseInertia when something has
// marked it dirty. Several changes in a row thus cost one computation.
void PhysicsWorld::Impl::UpdateInertia(uint32_t index) {
    Body& body = m_bodies[index];
    body.inertiaDirty = false;
    // A given inertia wins over the shapes. A component that is not positive gets an inverse of 0,
    // so torque cannot turn the body about that axis: (2, 0, 2) gives the diagonal (0.5, 0, 0.5).
    if (body.inertiaOverride != Vector3(0)) {
        body.inverseInertia = glm::mat3(1.0f);
        for (int i = 0; i < 3; ++i) body.inverseInertia[i][i] = body.inertiaOverride[i] > 0 ? 1 / body.inertiaOverride[i] : 0;
        return;
    }
    // From the shapes in body space.
    float totalVolume = 0;
    // A first pass for the total volume, which each collider's share below depends on. The walk
    // takes in every attached collider, including triggers and disabled ones.
    for (uint32_t i = body.firstCollider; i != kNone; i = m_colliders[i].nextInBody) {
        float volume = 0;
        UnitInertia(m_colliders[i].local, volume);
        totalVolume += volume;
    }
    glm::mat3 inertia(0.0f);
    if (totalVolume > 0) {
        for (uint32_t i = body.firstCollider; i != kNone; i = m_colliders[i].nextInBody) {
            const WorldShape& s = m_colliders[i].local;
            float volume = 0;
            const Vector3 unit = UnitInertia(s, volume);
            // Uniform density: with volumes 1 and 3 and a body mass of 8 the shares are 2 and 6.
            const float mass = body.mass * volume / totalVolume;
            // The shape's own axes: a box's, or for a ball or capsule any frame whose y is its axis.
            glm::mat3 axes = s.axes;
            if (s.kind != CoreKind::Box) {
                // The moments about x and z are equal for these shapes, so any pair of directions
                // perpendicular to y will do.
                const Vector3 y = glm::length(s.halfSegment) > 0 ? glm::normalize(s.halfSegment) : Vector3(0, 1, 0);
                // The helper must not be nearly parallel to y, or the cross product would shrink
                // towards zero and could not be normalised. From 0.9 upwards the z axis is used
                // instead.
                const Vector3 helper = std::fabs(y.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 0, 1);
                const Vector3 x = glm::normalize(glm::cross(helper, y));
                axes = glm::mat3(x, y, glm::cross(x, y));
            }
            glm::mat3 own(0.0f);
            for (int k = 0; k < 3; ++k) own[k][k] = unit[k] * mass;
            const Vector3 d = s.center;  // parallel axes: the body's origin is its centre of mass
            // Turns the diagonal tensor into body axes and adds the offset term. A share of mass 2
            // at (3, 0, 0) adds 18 about y and z and nothing about x.
            inertia += axes * own * glm::transpose(axes) +
                       mass * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
        }
    }
    // A body without colliders, or with nearly flat or tiny ones, would give a matrix that cannot
    // be inverted; torque would then produce infinite or undefined spin.
    if (totalVolume <= 0 || std::fabs(glm::determinant(inertia)) < 1e-20f) {
        inertia = glm::mat3(0.1f * body.mass);  // a ball of diameter 1
    }
    body.inverseInertia = glm::inverse(inertia);
}

// Only the body-space inverse is cached. The turn into world axes is done on each call, because
// the rotation changes from step to step.
glm::mat3 PhysicsWorld::Impl::WorldInverseInertia(uint32_t index) {
    Body& body = m_bodies[index];
    if (body.inertiaDirty) UpdateInertia(index);
    const glm::mat3 r = glm::mat3_cast(RotationOf(index));
    return r * body.inverseInertia * glm::transpose(r);
}

// [SECTION] colliders

ColliderHandle PhysicsWorld::Impl::CreateCollider(const ColliderDesc& desc) {
    // The assertion speaks up in debug builds; the clamp further down keeps the layer in range
    // when assertions are compiled out.
    assert(desc.layer >= 0 && desc.layer < kLayerCount);
    uint32_t index;
    if (!m_freeColliders.empty()) {
        index = m_freeColliders.back();
        m_freeColliders.pop_back();
    } else {
        index = static_cast<uint32_t>(m_colliders.size());
        m_colliders.emplace_back();
        m_queryBalls.emplace_back();
        m_broad.emplace_back();
        // The step's working arrays never need more entries than there are colliders, so growing
        // them here keeps SortBroadPhase and FindContacts from allocating them in the middle of a
        // step.
        m_order.reserve(m_colliders.size());
        m_orderKey.reserve(m_colliders.size());
        m_triggerSpans.reserve(m_colliders.size());
        m_solidSpans.reserve(m_colliders.size());
    }
    Collider& c = m_colliders[index];
    const uint32_t generation = c.generation + 1 == 0 ? 1 : c.generation + 1;
    c = Collider{};
    c.generation = generation;
    // A new serial for each collider keeps contacts remembered for the slot's last user from
    // matching.
    c.serial = m_nextSerial++;
    c.alive = true;
    c.enabled = desc.enabled;
    c.active = desc.active;
    c.trigger = desc.trigger;
    c.layer = std::clamp(desc.layer, 0, kLayerCount - 1);
    c.shape = desc.shape;
    c.pose = desc.pose;
    c.userData = desc.userData;
    c.objectId = desc.objectId;
    ++m_colliderCount;
    m_orderDirty = true;
    // An empty body handle means a static collider. A stale one is reported by Find, and the
    // collider is still created, also as a static one.
    if (Body* b = desc.body ? Find(desc.body) : nullptr) {
        c.body = desc.body.index;
        // The colliders of a body form a singly linked list through their indices; new ones go in
        // at the head.
        c.nextInBody = b->firstCollider;
        b->firstCollider = index;
        b->inertiaDirty = true;
    }
    // Must come last, as it derives the placed shapes from the pose, body and flags set above.
    Teleported(index);
    return {index, generation};
}

// No end of contact is reported. The pair is simply not found in the next Step and so falls out of
// m_previous.
bool PhysicsWorld::Impl::DestroyCollider(ColliderHandle h) {
    Collider* c = Find(h);
    if (!c) return false;
    Unlink(h.index);
    c->alive = false;
    // Queries scan every slot and skip those with a zero bit, so this hides the collider at once,
    // whereas its entry in m_order stays until the next sort.
    m_queryBalls[h.index].layerBit = 0;
    m_orderDirty = true;
    m_freeColliders.push_back(h.index);
    --m_colliderCount;
    return true;
}

void PhysicsWorld::Impl::Unlink(uint32_t index) {
    Collider& c = m_colliders[index];
    if (c.body == kNone) return;
    Body& b = m_bodies[c.body];
    // Walking with a pointer to the link itself treats the head and later entries alike. The
    // collider must be in its body's list, since the walk has no check for reaching the end.
    uint32_t* link = &b.firstCollider;
    while (*link != index) link = &m_colliders[*link].nextInBody;
    *link = c.nextInBody;
    b.inertiaDirty = true;
    c.body = kNone;
    c.nextInBody = kNone;
}

// Called when a collider is switched off. If it is switched on again while still overlapping
// something, the pair has a new key and is reported as a new enter, even when no Step ran in
// between.
void PhysicsWorld::Impl::EndContacts(Collider& c) {
    // A new serial makes every remembered contact of the old one unmatched, with no report.
    c.serial = m_nextSerial++;
}

void PhysicsWorld::Impl::UpdateWorldShape(uint32_t index) {
    // Only what a body's motion changes: sizes stay as Teleported left them.
    Collider& c = m_colliders[index];
    // The collider must be attached: c.body is used as an index without a check, so callers test
    // for kNone first.
    const Vector3 position = PositionOf(c.body);
    const Quaternion rotation = RotationOf(c.body);
    WorldShape& w = c.world;
    if (w.kind == CoreKind::Box) {
        // A box needs both its centre and its three axes turned, so the quaternion is converted to
        // a matrix once and used for both.
        const glm::mat3 r = glm::mat3_cast(rotation);
        w.center = position + r * c.local.center;
        w.axes = r * c.local.axes;
    } else {
        // A shape centred on the body's origin does not move when the body turns, which saves the
        // rotation.
        w.center = c.local.center == Vector3(0) ? position : position + rotation * c.local.center;
        if (w.kind == CoreKind::Segment) w.halfSegment = rotation * c.local.halfSegment;
    }
    m_queryBalls[index].center = w.center;
}

// Brings everything derived from a collider up to date after a change made outside the simulation.
// The order matters: UpdateWorldShape expects the sizes already copied into world, and UpdateBroad
// reads the previous centre.
void PhysicsWorld::Impl::Teleported(uint32_t index) {
    Collider& c = m_colliders[index];
    // Placed against an identity body, this is the shape in body space. For a static collider the
    // pose is a world pose, so the same result already is the world shape.
    c.local = PlaceShape(c.shape, c.pose, Vector3(0), kIdentityRotation);
    c.world = c.local;
    if (c.body != kNone) UpdateWorldShape(index);
    QueryBall& q = m_queryBalls[index];
    q.center = c.world.center;
    q.radius = c.world.BoundingRadius();
    q.layerBit = c.enabled && c.active ? LayerBit(c.layer) : 0;
    // Previous and current centre become equal, so the jump leaves no path for the swept test.
    c.previousCenter = c.world.center;
    UpdateBroad(index);
}

void PhysicsWorld::Impl::UpdateBroad(uint32_t index) {
    const Collider& c = m_colliders[index];
    Broad& b = m_broad[index];
    c.world.Bounds(b.min, b.max);
    const Vector3 back = c.previousCenter - c.world.center;
    // Stretches the box back over the path from the previous centre. Teleported has just made the
    // two centres equal, so here the stretch is zero. The listed flag is left alone, because it
    // belongs to SortBroadPhase.
    b.min = glm::min(b.min, b.min + back);
    b.max = glm::max(b.max, b.max + back);
    b.body = c.body;
    b.trigger = c.trigger;
}

void PhysicsWorld::Impl::TeleportBodyColliders(uint32_t body) {
    for (uint32_t i = m_bodies[body].firstCollider; i != kNone; i = m_colliders[i].nextInBody) Teleported(i);
}

bool PhysicsWorld::Impl::SetColliderPose(ColliderHandle h, const Pose& pose) {
    Collider* c = Find(h);
    if (!c) return false;
    if (c->pose.scale != pose.scale && c->body != kNone) m_bodies[c->body].inertiaDirty = true;
    c->pose = pose;
    // For an attached collider the pose is relative to its body; either way the change counts as a
    // jump and is not swept.
    Teleported(h.index);
    return true;
}

Pose PhysicsWorld::Impl::GetColliderPose(ColliderHandle h) const {
    const Collider* c = Find(h);
    return c ? c->pose : Pose{};
}

// Both handles are checked before anything changes, so a failure leaves the collider as it was.
// The given pose replaces the old one and is relative to the new body; existing contacts keep
// their identity because the serial stays.
bool PhysicsWorld::Impl::AttachCollider(ColliderHandle h, BodyHandle body, const Pose& local) {
    Collider* c = Find(h);
    Body* b = Find(body);
    if (!c || !b) return false;
    Unlink(h.index);
    c->body = body.index;
    c->nextInBody = b->firstCollider;
    b->firstCollider = h.index;
    b->inertiaDirty = true;
    c->pose = local;
    Teleported(h.index);
    return true;
}

// Leaves the collider where it is in the world by turning its body-relative pose into a world
// pose. A collider that is already static succeeds without change.
bool PhysicsWorld::Impl::DetachCollider(ColliderHandle h) {
    Collider* c = Find(h);
    if (!c) return false;
    if (c->body == kNone) return true;
    // Has to happen before Unlink, which forgets the body. With the body at (10, 0, 0) turned 90
    // degrees about z, a local position of (1, 0, 0) becomes (10, 1, 0).
    const Quaternion rotation = RotationOf(c->body);
    c->pose.position = PositionOf(c->body) + rotation * c->pose.position;
    c->pose.rotation = rotation * c->pose.rotation;
    Unlink(h.index);
    Teleported(h.index);
    return true;
}

BodyHandle PhysicsWorld::Impl::GetColliderBody(ColliderHandle h) const {
    const Collider* c = Find(h);
    if (!c || c->body == kNone) return {};
    // The body is alive whenever a collider refers to it, since DestroyBody detaches them all
    // first, so its current generation makes a valid handle.
    return {c->body, m_bodies[c->body].generation};
}

bool PhysicsWorld::Impl::SetColliderShape(ColliderHandle h, const Shape& shape) {
    Collider* c = Find(h);
    if (!c) return false;
    c->shape = shape;
    if (c->body != kNone) m_bodies[c->body].inertiaDirty = true;
    Teleported(h.index);
    return true;
}

Shape PhysicsWorld::Impl::GetColliderShape(ColliderHandle h) const {
    const Collider* c = Find(h);
    return c ? c->shape : Shape{};
}

bool PhysicsWorld::Impl::SetColliderEnabled(ColliderHandle h, bool enabled) {
    Collider* c = Find(h);
    if (!c) return false;
    // Setting the same value again must do nothing: going on would end contacts and later report
    // them as new.
    if (c->enabled == enabled) return true;
    c->enabled = enabled;
    m_orderDirty = true;
    if (!enabled) EndContacts(*c);
    // Needed in both directions: it sets or clears the query bit, and on enabling it catches up
    // with the body, because Step does not move colliders that are off.
    Teleported(h.index);
    return true;
}

bool PhysicsWorld::Impl::IsColliderEnabled(ColliderHandle h) const {
    const Collider* c = Find(h);
    return c && c->enabled;
}

// Independent of enabled: a collider takes part in steps and queries only while both flags are
// set.
bool PhysicsWorld::Impl::SetColliderActive(ColliderHandle h, bool active) {
    Collider* c = Find(h);
    if (!c) return false;
    if (c->active == active) return true;
    c->active = active;
    m_orderDirty = true;
    if (!active) EndContacts(*c);
    Teleported(h.index);
    return true;
}

bool PhysicsWorld::Impl::IsColliderActive(ColliderHandle h) const {
    const Collider* c = Find(h);
    return c && c->active;
}

bool PhysicsWorld::Impl::SetTrigger(ColliderHandle h, bool trigger) {
    Collider* c = Find(h);
    if (!c) return false;
    c->trigger = trigger;
    // FindContacts reads this copy to sort colliders into triggers and solids, and Step refreshes
    // only the box beside it, so the copy must be changed here.
    m_broad[h.index].trigger = trigger;
    return true;
}

bool PhysicsWorld::Impl::IsTrigger(ColliderHandle h) const {
    const Collider* c = Find(h);
    return c && c->trigger;
}

bool PhysicsWorld::Impl::SetLayer(ColliderHandle h, int layer) {
    Collider* c = Find(h);
    if (!c) return false;
    assert(layer >= 0 && layer < kLayerCount);
    c->layer = std::clamp(layer, 0, kLayerCount - 1);
    // A zero bit means the collider is off or inactive; writing the new layer then would make
    // queries find it.
    if (m_queryBalls[h.index].layerBit) m_queryBalls[h.index].layerBit = LayerBit(c->layer);
    return true;
}

int PhysicsWorld::Impl::GetLayer(ColliderHandle h) const {
    const Collider* c = Find(h);
    return c ? c->layer : 0;
}

void* PhysicsWorld::Impl::GetColliderUserData(ColliderHandle h) const {
    const Collider* c = Find(h);
    return c ? c->userData : nullptr;
}

uint64_t PhysicsWorld::Impl::GetColliderObjectId(ColliderHandle h) const {
    const Collider* c = Find(h);
    return c ? c->objectId : 0;
}

bool PhysicsWorld::Impl::GetColliderBounds(ColliderHandle h, Vector3& min, Vector3& max) const {
    const Collider* c = Find(h);
    if (!c) return false;
    // The box of the shape as it stands, without the stretch over the last step's path that the
    // broad phase uses.
    c->world.Bounds(min, max);
    return true;
}

// [SECTION] simulation

void PhysicsWorld::Impl::Motion::Add() {
    // Appends one neutral entry to every array so that all keep the same length: not moving,
    // identity rotation, damping 1 and no speed limit.
    for (std::vector<float>* a : {&px, &py, &pz, &vx, &vy, &vz, &qx, &qy, &qz, &wx, &wy, &wz, &moving, &gravityScale, &exact})
        a->push_back(0);
    for (std::vector<float>* a : {&qw, &linearDamping, &angularDamping, &maxSpeed}) a->push_back(1);
    maxSpeedSquared.push_back(INFINITY);
}

// The four Store functions write the motion arrays only. A caller that moves a body outside Step
// must also call TeleportBodyColliders, or its colliders stay behind until the next Step.
void PhysicsWorld::Impl::StorePosition(uint32_t i, const Vector3& p) {
    m_motion.px[i] = p.x, m_motion.py[i] = p.y, m_motion.pz[i] = p.z;
}
void PhysicsWorld::Impl::StoreRotation(uint32_t i, const Quaternion& q) {
    m_motion.qw[i] = q.w, m_motion.qx[i] = q.x, m_motion.qy[i] = q.y, m_motion.qz[i] = q.z;
}
void PhysicsWorld::Impl::StoreVelocity(uint32_t i, const Vector3& v) {
    m_motion.vx[i] = v.x, m_motion.vy[i] = v.y, m_motion.vz[i] = v.z;
}
void PhysicsWorld::Impl::StoreAngularVelocity(uint32_t i, const Vector3& w) {
    m_motion.wx[i] = w.x, m_motion.wy[i] = w.y, m_motion.wz[i] = w.z;
}

// Turns a body's settings into the factors the kernels multiply by, so that these need no
// branches. The result depends on dt, which is why Step calls this for all bodies when dt changes.
void PhysicsWorld::Impl::UpdateCoefficients(uint32_t i) {
    const Body& b = m_bodies[i];
    const bool moving = b.alive && b.active && !b.kinematic;
    const float dt = m_coefficientDt;
    m_motion.moving[i] = moving ? 1.0f : 0.0f;
    m_motion.gravityScale[i] = moving && b.gravity ? 1.0f : 0.0f;
    // Drag 2 with dt 0.02 gives 1 / 1.04 = 0.96. For any drag from 0 up the factor stays within 0
    // and 1, so strong drag slows a body but cannot reverse it.
    m_motion.linearDamping[i] = moving ? 1 / (1 + b.drag * dt) : 1.0f;
    m_motion.angularDamping[i] = moving ? 1 / (1 + b.spinDrag * dt) : 1.0f;
    // A limit of zero or below means no limit, expressed as infinity so that the kernel's
    // comparison passes.
    const bool limited = moving && b.maxAngularSpeed > 0;
    m_motion.maxSpeed[i] = limited ? b.maxAngularSpeed : 1.0f;
    m_motion.maxSpeedSquared[i] = limited ? b.maxAngularSpeed * b.maxAngularSpeed : INFINITY;
}

void PhysicsWorld::Impl::MarkPending(uint32_t i) {
    if (m_bodies[i].pending) return;
    m_bodies[i].pending = true;
    m_pending.push_back(i);
}

void PhysicsWorld::Impl::IntegrateLinear(Motion& m, uint32_t first, uint32_t n, const Vector3& g, float dt) {
    const uint32_t f = first;
    // Gravity is multiplied by dt once here instead of once for each body.
    LinearKernel(n, m.px.data() + f, m.py.data() + f, m.pz.data() + f, m.vx.data() + f, m.vy.data() + f, m.vz.data() + f,
                 m.moving.data() + f, m.gravityScale.data() + f, m.linearDamping.data() + f, g.x * dt, g.y * dt, g.z * dt, dt);
}

void PhysicsWorld::Impl::IntegrateAngular(Motion& m, uint32_t first, uint32_t n, float dt) {
    float* qw = m.qw.data() + first;
    float* qx = m.qx.data() + first;
    float* qy = m.qy.data() + first;
    float* qz = m.qz.data() + first;
    float* wx = m.wx.data() + first;
    float* wy = m.wy.data() + first;
    float* wz = m.wz.data() + first;
    float* exact = m.exact.data() + first;
    const float* maxSpeedSquared = m.maxSpeedSquared.data() + first;
    const float* maxSpeed = m.maxSpeed.data() + first;
    AngularKernel(n, qw, qx, qy, qz, wx, wy, wz, m.moving.data() + first, m.angularDamping.data() + first, maxSpeedSquared, exact, dt);
    for (uint32_t i = 0; i < n; ++i) {
        // The second pass handles the few bodies the kernel marked, those turning 0.5 rad or more
        // or exceeding their limit.
        if (exact[i] == 0) continue;
        Vector3 w(wx[i], wy[i], wz[i]);
        const float speedSquared = glm::dot(w, w);
        if (speedSquared > maxSpeedSquared[i]) {
            // The limited velocity is stored, not just used for this turn: with a limit of 7, a
            // speed of 14 is halved for good.
            w *= maxSpeed[i] / std::sqrt(speedSquared);
            wx[i] = w.x, wy[i] = w.y, wz[i] = w.z;
        }
        const Quaternion q = Integrate(Quaternion(qw[i], qx[i], qy[i], qz[i]), w, dt);
        qw[i] = q.w, qx[i] = q.x, qy[i] = q.y, qz[i] = q.z;
    }
}

void PhysicsWorld::Impl::Step(float dt) {
    m_enters.clear();
    // Written as a negation so that NaN is refused along with zero and negative values. The list
    // of enters is already empty by then, so such a call reports nothing.
    if (!(dt > 0)) return;

    // With a fixed time step this loop runs only when dt first differs from the stored one.
    if (dt != m_coefficientDt) {
        m_coefficientDt = dt;
        for (uint32_t i = 0; i < m_bodies.size(); ++i) UpdateCoefficients(i);
    }
    // Forces become velocity before the kernels run, so they already move the body in this step
    // and are damped with the rest of its velocity.
    for (uint32_t i : m_pending) {
        Body& b = m_bodies[i];
        if (!b.alive || !b.active || b.kinematic) continue;
        if (b.force != Vector3(0)) StoreVelocity(i, VelocityOf(i) + b.force * (b.inverseMass * dt));
        // Uses the rotation from before this step's turn.
        if (b.torque != Vector3(0)) StoreAngularVelocity(i, AngularVelocityOf(i) + WorldInverseInertia(i) * b.torque * dt);
    }
    // Bodies that cannot move would come out of the kernels unchanged (pooled copies parked in
    // their hundreds): only the runs of moving ones go in.
    const auto n = static_cast<uint32_t>(m_bodies.size());
    const float* moving = m_motion.moving.data();
    // With moving values 1, 1, 0, 1 the kernels are called for slots 0 to 1 and then for slot 3.
    // The body slots must not grow while this loop holds its pointer.
    for (uint32_t first = 0; first < n;) {
        if (moving[first] == 0) {
            ++first;
            continue;
        }
        uint32_t end = first + 1;
        while (end < n && moving[end] != 0) ++end;
        IntegrateLinear(m_motion, first, end - first, m_gravity, dt);
        IntegrateAngular(m_motion, first, end - first, dt);
        first = end;
    }
    // Runs after integration so that requested positions and rotations have the last word.
    // Kinematic bodies are included here, although the force loop above skips them.
    for (uint32_t i : m_pending) {
        Body& b = m_bodies[i];
        if (b.alive && b.active) {
            if (b.hasMovePosition) StorePosition(i, b.movePosition);
            if (b.hasMoveRotation) StoreRotation(i, b.moveRotation);
        }
        // Cleared for every entry, including bodies that were skipped, so no force or move is
        // carried over into a later step.
        b.force = b.torque = Vector3(0);
        b.hasMovePosition = b.hasMoveRotation = false;
        b.pending = false;
    }
    m_pending.clear();

    const Motion& m = m_motion;
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        Collider& c = m_colliders[i];
        if (!c.alive || !c.enabled || !c.active) continue;
        // Must be read before the shape is updated: the difference between the two centres is the
        // path the swept test checks.
        c.previousCenter = c.world.center;
        if (c.body == kNone) continue;  // static: its box stays as placed
        WorldShape& w = c.world;
        Broad& broad = m_broad[i];
        const uint32_t b = c.body;
        if (w.kind == CoreKind::Point && c.local.center == Vector3(0)) {
            // The common ball at its body's origin, inline: this loop runs over every collider.
            w.center = Vector3(m.px[b], m.py[b], m.pz[b]);
            broad.min = w.center - w.radius;
            broad.max = w.center + w.radius;
        } else {
            UpdateWorldShape(static_cast<uint32_t>(i));
            w.Bounds(broad.min, broad.max);
        }
        m_queryBalls[i].center = w.center;
        // A ball of radius 1 moving from x = 0 to x = 3 has the box 2 to 4. back is -3, so min
        // becomes -1 and max stays 4, which covers the whole path and lets a fast body meet a thin
        // trigger.
        const Vector3 back = c.previousCenter - w.center;
        broad.min = glm::min(broad.min, broad.min + back);
        broad.max = glm::max(broad.max, broad.max + back);
    }

    FindContacts();
}

// Keeps m_order as the list of colliders taking part, sorted by the lower x edge of their boxes.
// The order is kept between steps because the sort gains from it.
void PhysicsWorld::Impl::SortBroadPhase() {
    if (m_orderDirty) {
        m_orderDirty = false;
        size_t kept = 0;
        // Drops colliders that no longer take part, in place and without disturbing the order of
        // the rest. The listed flag then tells the second loop which ones are already in and must
        // not be added twice.
        for (uint32_t index : m_order) {
            const Collider& c = m_colliders[index];
            if (c.alive && c.enabled && c.active) m_order[kept++] = index;
            else m_broad[index].listed = false;
        }
        m_order.resize(kept);
        for (size_t i = 0; i < m_colliders.size(); ++i) {
            const Collider& c = m_colliders[i];
            if (!c.alive || !c.enabled || !c.active || m_broad[i].listed) continue;
            m_broad[i].listed = true;
            m_order.push_back(static_cast<uint32_t>(i));
        }
    }
    // Insertion sort: the order of the last step is nearly right, so this is close to linear,
    // where a fresh sort each step cost more than the rest of the step.
    const size_t n = m_order.size();
    // The keys are copied next to each other so that the sort need not reach into m_broad for each
    // comparison.
    m_orderKey.resize(n);
    for (size_t i = 0; i < n; ++i) m_orderKey[i] = m_broad[m_order[i]].min.x;
    for (size_t i = 1; i < n; ++i) {
        const float key = m_orderKey[i];
        // With keys 1, 4, 2 the first two stay; for 2 the 4 moves up one place and 2 takes its
        // position. Equal keys are not exchanged.
        if (m_orderKey[i - 1] <= key) continue;
        const uint32_t index = m_order[i];
        size_t j = i;
        for (; j > 0 && m_orderKey[j - 1] > key; --j) {
            m_orderKey[j] = m_orderKey[j - 1];
            m_order[j] = m_order[j - 1];
        }
        m_orderKey[j] = key;
        m_order[j] = index;
    }
}

void PhysicsWorld::Impl::FindContacts() {
    SortBroadPhase();
    // Only pairs with a trigger can meet, and most colliders are not triggers: scan triggers
    // against triggers, and triggers against solids in one merged walk of the two sorted lists,
    // so that solid pairs are never visited.
    // Filled through raw pointers: push_back here cost as much as the whole sort.
    const size_t n = m_order.size();
    m_triggerSpans.resize(n);
    m_solidSpans.resize(n);
    Span* triggerOut = m_triggerSpans.data();
    Span* solidOut = m_solidSpans.data();
    size_t triggerCount = 0, solidCount = 0;
    // Splitting walks the sorted order, so both lists come out sorted by min.x, which the early
    // exits below depend on.
    for (uint32_t index : m_order) {
        const Broad& b = m_broad[index];
        if (b.trigger) triggerOut[triggerCount++] = {b.min, b.max, b.body, index};
        else solidOut[solidCount++] = {b.min, b.max, b.body, index};
    }
    m_triggerSpans.resize(triggerCount);
    m_solidSpans.resize(solidCount);
    m_touching.clear();
    m_passed.clear();
    const size_t triggers = m_triggerSpans.size(), solids = m_solidSpans.size();
    // Boxes overlap, and the two are not on one body (nor both static).
    auto candidates = [](const Span& a, const Span& b) {
        // Statics share the body value kNone, so the first comparison rules out two of them too.
        // The x axis is missing because the loops check it: the second box starts at or after the
        // first and no later than its end.
        return a.body != b.body && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z;
    };
    // Each trigger looks only at later ones, so a pair is visited once; the scan stops at the
    // first that starts beyond this one's end.
    for (size_t i = 0; i < triggers; ++i) {
        const Span& a = m_triggerSpans[i];
        for (size_t j = i + 1; j < triggers && m_triggerSpans[j].min.x <= a.max.x; ++j)
            if (candidates(a, m_triggerSpans[j])) TestPair(a.collider, m_triggerSpans[j].collider);
    }
    size_t s = 0, t = 0;
    while (s < solids && t < triggers) {
        // Whichever box starts first is taken and tested against the other list from its current
        // position, so a pair is found once, by its earlier member. With solids 0 to 4 and 5 to 7
        // and a trigger 3 to 6, the first solid finds the trigger and the trigger then finds the
        // second solid. Once either list is used up, no untested pair is left.
        if (m_solidSpans[s].min.x <= m_triggerSpans[t].min.x) {
            const Span& a = m_solidSpans[s++];
            for (size_t k = t; k < triggers && m_triggerSpans[k].min.x <= a.max.x; ++k)
                if (candidates(a, m_triggerSpans[k])) TestPair(a.collider, m_triggerSpans[k].collider);
        } else {
            const Span& a = m_triggerSpans[t++];
            for (size_t k = s; k < solids && m_solidSpans[k].min.x <= a.max.x; ++k)
                if (candidates(a, m_solidSpans[k])) TestPair(a.collider, m_solidSpans[k].collider);
        }
    }

    auto byKey = [](const Contact& x, const Contact& y) { return x.key < y.key; };
    // m_previous is filled from this list at the end, and the binary searches of the next step
    // need it sorted.
    std::sort(m_touching.begin(), m_touching.end(), byKey);
    m_newContacts.clear();
    for (const Contact& c : m_touching)
        if (!std::binary_search(m_previous.begin(), m_previous.end(), c.key)) m_newContacts.push_back(c);
    // The same filter matters for swept pairs: one that touched last step and has now moved apart
    // is found by the sweep at the start of its path, and must not count as a new enter.
    for (const Contact& c : m_passed)
        if (!std::binary_search(m_previous.begin(), m_previous.end(), c.key)) m_newContacts.push_back(c);
    // Orders the reports by serials, so that they do not depend on the order in which the broad
    // phase met the pairs.
    std::sort(m_newContacts.begin(), m_newContacts.end(), byKey);
    for (const Contact& c : m_newContacts) {
        const Collider& a = m_colliders[c.a];
        const Collider& b = m_colliders[c.b];
        // The trigger goes first in the report; if both are triggers, the one with the smaller
        // serial does.
        const bool aFirst = a.trigger && (!b.trigger || a.serial < b.serial);
        m_enters.push_back(aFirst ? TriggerPair{HandleOf(c.a), HandleOf(c.b)} : TriggerPair{HandleOf(c.b), HandleOf(c.a)});
    }
    // Only pairs touching at the end of the step are remembered. One that merely passed through is
    // reported again if it passes again in the next step.
    m_previous.clear();
    for (const Contact& c : m_touching) m_previous.push_back(c.key);
}

void PhysicsWorld::Impl::TestPair(uint32_t ia, uint32_t ib) {
    const Collider& ca = m_colliders[ia];
    const Collider& cb = m_colliders[ib];
    // Bounding balls first: boxes of tilted or moving shapes overlap far more often than the
    // shapes do. The relative path of the centres bounds the swept test too.
    const float reach = m_queryBalls[ia].radius + m_queryBalls[ib].radius;
    // Works in the frame of b: all motion is given to a, so a single path describes both.
    const Vector3 relative = (ca.world.center - ca.previousCenter) - (cb.world.center - cb.previousCenter);
    const Vector3 d = ca.world.center - cb.world.center;
    const float dd = glm::dot(d, d);
    const bool ballsNowTouch = dd <= reach * reach;
    if (!ballsNowTouch) {
        const float rr = glm::dot(relative, relative);
        // Closest approach of the centres while a moves back along `relative`.
        const float t = rr > 0 ? std::clamp(glm::dot(d, relative) / rr, 0.0f, 1.0f) : 0.0f;
        // If the centres went from -5 to 5 on x with reach 1, d is (5, 0, 0), relative is (10, 0,
        // 0), t is 0.5 and closest is zero, so the pair goes on although the balls are apart now.
        // Without relative motion t is 0 and the pair is rejected.
        const Vector3 closest = d - relative * t;
        if (glm::dot(closest, closest) > reach * reach) return;
    }
    const Contact contact{ContactKey(ca.serial, cb.serial), ia, ib};
    // A pair goes into one list at most: touching now takes precedence over having passed, since
    // only touching pairs are remembered.
    if (ballsNowTouch && detail::ShapesTouch(ca.world, cb.world, Vector3(0))) {
        m_touching.push_back(contact);
        return;
    }
    // Without relative motion a sweep could add nothing to the test above. The shapes go in with
    // the orientation they have at the end of the step.
    if (relative != Vector3(0) && detail::ShapesTouch(ca.world, cb.world, relative)) m_passed.push_back(contact);
}

// [SECTION] queries

bool PhysicsWorld::Impl::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                           RayHit& hit) const {
    const float length = glm::length(direction);
    // The negated comparisons also refuse NaN. The direction may have any length other than zero;
    // it is normalised below, so distances are in world units. On false, hit is left as it was.
    if (!(length > 0) || !(maxDistance >= 0)) return false;
    const Vector3 d = direction / length;
    float best = maxDistance;
    uint32_t bestIndex = kNone;
    Vector3 bestNormal{};
    const size_t n = m_queryBalls.size();
    // A plain scan over all slots, dead ones included, whose layer bit is zero. It does not use
    // m_order, so a query sees changes made since the last Step.
    for (size_t i = 0; i < n; ++i) {
        const QueryBall& q = m_queryBalls[i];
        if (!(q.layerBit & mask)) continue;
        // Reject by the bounding ball: too far from the line, or wholly behind or beyond reach.
        const Vector3 m = q.center - origin;
        const float along = glm::dot(m, d);
        // best shrinks with every closer hit, so later colliders are rejected sooner. A ball at 12
        // along the ray with radius 1 is skipped when best is 10, since it begins at 11.
        if (along + q.radius < 0 || along - q.radius > best) continue;
        // The squared distance from the line, by Pythagoras: for m = (3, 4, 0) and a ray along x
        // it is 25 - 9 = 16, which rejects a ball of radius 3.
        if (glm::dot(m, m) - along * along > q.radius * q.radius) continue;
        const Collider& c = m_colliders[i];
        if (c.trigger && !m_queriesHitTriggers) continue;
        float t;
        Vector3 normal;
        if (!detail::RaycastShape(c.world, origin, d, best, t, normal)) continue;
        // The first hit is accepted even at exactly maxDistance, where t < best would fail.
        // Between equal distances the lower slot wins.
        if (bestIndex == kNone || t < best) {
            best = t;
            bestIndex = static_cast<uint32_t>(i);
            bestNormal = normal;
        }
    }
    if (bestIndex == kNone) return false;
    const Collider& c = m_colliders[bestIndex];
    hit = {HandleOf(bestIndex), c.userData, c.objectId, origin + d * best, bestNormal, best};
    return true;
}

int PhysicsWorld::Impl::SphereOverlap(const Vector3& centre, float radius, LayerMask mask,
                                std::vector<ColliderHandle>& out) const {
    // Results of an earlier call are discarded, and the handles come out in slot order.
    out.clear();
    const size_t n = m_queryBalls.size();
    for (size_t i = 0; i < n; ++i) {
        const QueryBall& q = m_queryBalls[i];
        if (!(q.layerBit & mask)) continue;
        const Vector3 m = q.center - centre;
        const float reach = q.radius + radius;
        // Compares squares to avoid a root. This only rejects; BallTouches decides on the real
        // shape.
        if (glm::dot(m, m) > reach * reach) continue;
        const Collider& c = m_colliders[i];
        // The same setting governs overlaps and rays alike. It has no influence on the contacts
        // found by Step.
        if (c.trigger && !m_queriesHitTriggers) continue;
        if (detail::BallTouches(c.world, centre, radius)) out.push_back(HandleOf(static_cast<uint32_t>(i)));
    }
    return static_cast<int>(out.size());
}

// Covers the position, rotation and velocities of living bodies in slot order, and the contacts
// remembered from the last step. Forces still waiting, masses and collider poses are not part of
// it, so worlds that differ only in those hash alike.
uint64_t PhysicsWorld::Impl::StateHash() const {
    uint64_t h = 14695981039346656037ull;
    for (uint32_t i = 0; i < m_bodies.size(); ++i) {
        if (!m_bodies[i].alive) continue;
        const Vector3 p = PositionOf(i), v = VelocityOf(i), w = AngularVelocityOf(i);
        const Quaternion q = RotationOf(i);
        Hash(h, &p, sizeof p);
        Hash(h, &q, sizeof q);
        Hash(h, &v, sizeof v);
        Hash(h, &w, sizeof w);
    }
    // The keys are sorted, so their order does not depend on how the pairs were found.
    for (uint64_t key : m_previous) Hash(h, &key, sizeof key);
    return h;
}

// [SECTION] interface
// PhysicsWorld forwards to its state.

PhysicsWorld::PhysicsWorld(const WorldDesc& desc) : m_impl(std::make_unique<Impl>(desc)) {}
// Defined here, where Impl is a complete type, because std::unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;
// Moving hands over the state, so a world that was moved from has none: it may be destroyed or
// assigned to, but other calls would go through a null pointer.
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

void PhysicsWorld::SetGravity(const Vector3& gravity) { m_impl->SetGravity(gravity); }
Vector3 PhysicsWorld::Gravity() const { return m_impl->Gravity(); }
void PhysicsWorld::SetRaysHitTriggers(bool hit) { m_impl->SetRaysHitTriggers(hit); }
void PhysicsWorld::Reserve(int bodies, int colliders) { m_impl->Reserve(bodies, colliders); }
BodyHandle PhysicsWorld::CreateBody(const BodyDesc& desc) { return m_impl->CreateBody(desc); }
bool PhysicsWorld::DestroyBody(BodyHandle body) { return m_impl->DestroyBody(body); }
bool PhysicsWorld::IsValid(BodyHandle body) const { return m_impl->IsValid(body); }
int PhysicsWorld::BodyCount() const { return m_impl->BodyCount(); }
Vector3 PhysicsWorld::GetPosition(BodyHandle body) const { return m_impl->GetPosition(body); }
Quaternion PhysicsWorld::GetRotation(BodyHandle body) const { return m_impl->GetRotation(body); }
bool PhysicsWorld::SetPosition(BodyHandle body, const Vector3& position) { return m_impl->SetPosition(body, position); }
bool PhysicsWorld::SetRotation(BodyHandle body, const Quaternion& rotation) { return m_impl->SetRotation(body, rotation); }
bool PhysicsWorld::MoveTo(BodyHandle body, const Vector3& position) { return m_impl->MoveTo(body, position); }
bool PhysicsWorld::TurnTo(BodyHandle body, const Quaternion& rotation) { return m_impl->TurnTo(body, rotation); }
Vector3 PhysicsWorld::GetVelocity(BodyHandle body) const { return m_impl->GetVelocity(body); }
bool PhysicsWorld::SetVelocity(BodyHandle body, const Vector3& velocity) { return m_impl->SetVelocity(body, velocity); }
Vector3 PhysicsWorld::GetAngularVelocity(BodyHandle body) const { return m_impl->GetAngularVelocity(body); }
bool PhysicsWorld::SetSpin(BodyHandle body, const Vector3& radiansPerSecond) { return m_impl->SetSpin(body, radiansPerSecond); }
bool PhysicsWorld::ApplyForce(BodyHandle body, const Vector3& force) { return m_impl->ApplyForce(body, force); }
bool PhysicsWorld::ApplyImpulse(BodyHandle body, const Vector3& impulse) { return m_impl->ApplyImpulse(body, impulse); }
bool PhysicsWorld::ApplyTorque(BodyHandle body, const Vector3& torque) { return m_impl->ApplyTorque(body, torque); }
bool PhysicsWorld::ApplyTorqueImpulse(BodyHandle body, const Vector3& torque) { return m_impl->ApplyTorqueImpulse(body, torque); }
float PhysicsWorld::GetMass(BodyHandle body) const { return m_impl->GetMass(body); }
bool PhysicsWorld::SetMass(BodyHandle body, float mass) { return m_impl->SetMass(body, mass); }
bool PhysicsWorld::SetDrag(BodyHandle body, float drag) { return m_impl->SetDrag(body, drag); }
bool PhysicsWorld::SetSpinDrag(BodyHandle body, float spinDrag) { return m_impl->SetSpinDrag(body, spinDrag); }
bool PhysicsWorld::SetGravityOn(BodyHandle body, bool gravity) { return m_impl->SetGravityOn(body, gravity); }
bool PhysicsWorld::SetKinematic(BodyHandle body, bool kinematic) { return m_impl->SetKinematic(body, kinematic); }
bool PhysicsWorld::IsKinematic(BodyHandle body) const { return m_impl->IsKinematic(body); }
bool PhysicsWorld::SetBodyActive(BodyHandle body, bool active) { return m_impl->SetBodyActive(body, active); }
bool PhysicsWorld::IsBodyActive(BodyHandle body) const { return m_impl->IsBodyActive(body); }
void* PhysicsWorld::GetBodyUserData(BodyHandle body) const { return m_impl->GetBodyUserData(body); }
ColliderHandle PhysicsWorld::CreateCollider(const ColliderDesc& desc) { return m_impl->CreateCollider(desc); }
bool PhysicsWorld::DestroyCollider(ColliderHandle collider) { return m_impl->DestroyCollider(collider); }
bool PhysicsWorld::IsValid(ColliderHandle collider) const { return m_impl->IsValid(collider); }
int PhysicsWorld::ColliderCount() const { return m_impl->ColliderCount(); }
bool PhysicsWorld::SetColliderPose(ColliderHandle collider, const Pose& pose) { return m_impl->SetColliderPose(collider, pose); }
Pose PhysicsWorld::GetColliderPose(ColliderHandle collider) const { return m_impl->GetColliderPose(collider); }
bool PhysicsWorld::AttachCollider(ColliderHandle collider, BodyHandle body, const Pose& local) { return m_impl->AttachCollider(collider, body, local); }
bool PhysicsWorld::DetachCollider(ColliderHandle collider) { return m_impl->DetachCollider(collider); }
BodyHandle PhysicsWorld::GetColliderBody(ColliderHandle collider) const { return m_impl->GetColliderBody(collider); }
bool PhysicsWorld::SetColliderShape(ColliderHandle collider, const Shape& shape) { return m_impl->SetColliderShape(collider, shape); }
Shape PhysicsWorld::GetColliderShape(ColliderHandle collider) const { return m_impl->GetColliderShape(collider); }
bool PhysicsWorld::SetColliderEnabled(ColliderHandle collider, bool enabled) { return m_impl->SetColliderEnabled(collider, enabled); }
bool PhysicsWorld::IsColliderEnabled(ColliderHandle collider) const { return m_impl->IsColliderEnabled(collider); }
bool PhysicsWorld::SetColliderActive(ColliderHandle collider, bool active) { return m_impl->SetColliderActive(collider, active); }
bool PhysicsWorld::IsColliderActive(ColliderHandle collider) const { return m_impl->IsColliderActive(collider); }
bool PhysicsWorld::SetTrigger(ColliderHandle collider, bool trigger) { return m_impl->SetTrigger(collider, trigger); }
bool PhysicsWorld::IsTrigger(ColliderHandle collider) const { return m_impl->IsTrigger(collider); }
bool PhysicsWorld::SetLayer(ColliderHandle collider, int layer) { return m_impl->SetLayer(collider, layer); }
int PhysicsWorld::GetLayer(ColliderHandle collider) const { return m_impl->GetLayer(collider); }
void* PhysicsWorld::GetColliderUserData(ColliderHandle collider) const { return m_impl->GetColliderUserData(collider); }
uint64_t PhysicsWorld::GetColliderObjectId(ColliderHandle collider) const { return m_impl->GetColliderObjectId(collider); }
bool PhysicsWorld::GetColliderBounds(ColliderHandle collider, Vector3& min, Vector3& max) const { return m_impl->GetColliderBounds(collider, min, max); }
void PhysicsWorld::Step(float dt) { m_impl->Step(dt); }
// Returns a reference to a list that the next Step clears, even one called with dt 0, so read or
// copy it before then.
const std::vector<TriggerPair>& PhysicsWorld::TriggerEnters() const { return m_impl->TriggerEnters(); }
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask, RayHit& hit) const { return m_impl->Raycast(origin, direction, maxDistance, mask, hit); }
int PhysicsWorld::SphereOverlap(const Vector3& centre, float radius, LayerMask mask, std::vector<ColliderHandle>& out) const { return m_impl->SphereOverlap(centre, radius, mask, out); }
uint64_t PhysicsWorld::StateHash() const { return m_impl->StateHash(); }

}  // namespace engine::physics
