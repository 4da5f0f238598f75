#pragma once
// Internal to the physics world: collider shapes placed in the world and the
// geometric tests on them. Every shape is a convex core (a point, a segment or a box) grown by a
// radius, which lets one distance routine serve every pair and swept shapes alike.
#include "engine/Math.h"

namespace engine::physics::detail {

enum class CoreKind : unsigned char { Point, Segment, Box };

struct WorldShape {
    CoreKind kind = CoreKind::Point;
    Vector3 center{};
    float radius = 0;          // sphere and capsule radius; 0 for boxes
    Vector3 halfSegment{};     // capsule: centre to one cap centre
    glm::mat3 axes{1.0f};      // box: unit axes as columns
    Vector3 halfExtents{};     // box

    float BoundingRadius() const;
    void Bounds(Vector3& min, Vector3& max) const;
};

/// Entering hit of a ray (unit direction) within [0, maxDistance]. A ray that starts inside the
/// shape does not hit it.
bool RaycastShape(const WorldShape& shape, const Vector3& origin, const Vector3& direction, float maxDistance,
                  float& distance, Vector3& normal);

/// Whether a ball touches the shape; touching at the surface counts.
bool BallTouches(const WorldShape& shape, const Vector3& centre, float radius);

/// Whether `a`, swept back along `-sweep` from where it is (its core grown by the segment from
/// core - sweep to core), touches `b`. A zero sweep is the plain overlap test; touching counts.
bool ShapesTouch(const WorldShape& a, const WorldShape& b, const Vector3& sweep);

/// Distance test between the convex hulls of two point sets: true when it is at most `within`.
bool HullsWithin(const Vector3* a, int countA, const Vector3* b, int countB, float within);

}  // namespace engine::physics::detail
