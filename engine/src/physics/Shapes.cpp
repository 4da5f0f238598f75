/*
 * Answers ray, ball-overlap and swept touch queries on shapes held as a core (a point, segment or
 * box) with a radius around it. Touch tests measure the distance between cores and compare it with
 * the sum of the radii, so balls and capsules need no geometry of their own there. ShapesTouch
 * settles the ball cases directly and turns the others into vertex lists for HullsWithin. That
 * runs GJK: Support proposes a new vertex, and ClosestOnSimplex cuts the simplex back to what
 * carries the point nearest the origin. The functions keep no state between calls.
 */
#include "physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace engine::physics::detail {
namespace {

float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }

Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float lengthSquared = Dot(ab, ab);
    // A segment of no length would divide by zero below; it counts as the point a.
    if (lengthSquared <= 0) return a;
    const float t = std::clamp(Dot(p - a, ab) / lengthSquared, 0.0f, 1.0f);
    return a + ab * t;
}

// Squared distance from a point to the shape's core.
float CoreDistanceSquared(const WorldShape& s, const Vector3& p) {
    switch (s.kind) {
        case CoreKind::Point: {
            const Vector3 d = p - s.center;
            return Dot(d, d);
        }
        case CoreKind::Segment: {
            const Vector3 d = p - ClosestOnSegment(p, s.center - s.halfSegment, s.center + s.halfSegment);
            return Dot(d, d);
        }
        // Zero for a point anywhere in the box. With half extents (1, 1, 1), the local point (3,
        // 0.5, -2) gives outside (2, 0, 1) and so 5.
        case CoreKind::Box: {
            // The axes are orthonormal, so the transpose is the inverse rotation.
            const Vector3 local = glm::transpose(s.axes) * (p - s.center);
            const Vector3 outside = glm::max(glm::abs(local) - s.halfExtents, Vector3(0));
            return Dot(outside, outside);
        }
    }
    return 0;
}

// Writes the core's corners without the radius and returns how many. `out` needs room for 8, the
// box case.
int CoreVertices(const WorldShape& s, Vector3* out) {
    switch (s.kind) {
        case CoreKind::Point:
            out[0] = s.center;
            return 1;
        case CoreKind::Segment:
            out[0] = s.center - s.halfSegment;
            out[1] = s.center + s.halfSegment;
            return 2;
        case CoreKind::Box: {
            const Vector3 x = s.axes[0] * s.halfExtents.x, y = s.axes[1] * s.halfExtents.y, z = s.axes[2] * s.halfExtents.z;
            // Bits 0, 1 and 2 of i choose the sign along x, y and z: i = 5 (binary 101) gives +x,
            // -y, +z.
            for (int i = 0; i < 8; ++i)
                out[i] = s.center + ((i & 1) ? x : -x) + ((i & 2) ? y : -y) + ((i & 4) ? z : -z);
            return 8;
        }
    }
    return 0;
}

// Entering hit of a ray on a ball; the origin is known to be outside it.
bool RaycastBall(const Vector3& centre, float radius, const Vector3& origin, const Vector3& direction, float& t) {
    // Solves t² + 2bt + c = 0, which holds for a unit direction only. A ball of radius 1 centred 5
    // ahead gives b = -5, c = 24, discriminant 1 and t = 4.
    const Vector3 m = origin - centre;
    const float b = Dot(m, direction);
    const float c = Dot(m, m) - radius * radius;
    if (c > 0 && b > 0) return false;  // outside and pointing away
    const float discriminant = b * b - c;
    if (discriminant < 0) return false;
    // The smaller root is the entry. The clamp keeps rounding from giving a slightly negative t
    // when the ray starts on the surface.
    t = std::max(-b - std::sqrt(discriminant), 0.0f);
    return true;
}

// --- closest point of a simplex to the origin (GJK) ----------------------------------------------

struct Simplex {
    Vector3 a[4];  // Minkowski difference points
    // The first `count` slots are in use. The ClosestOn functions below move the surviving points
    // to the front, so the next one can be appended at a[count].
    int count = 0;
};

// Nearest point to the origin on the edge from slot i to slot j, reducing s to the end or ends
// that carry it. Both ends are copied first, because the writes to slots 0 and 1 may overwrite
// them.
Vector3 ClosestOnEdge(Simplex& s, int i, int j) {
    const Vector3 p = s.a[i], q = s.a[j];
    const Vector3 pq = q - p;
    const float lengthSquared = Dot(pq, pq);
    const float t = lengthSquared > 0 ? -Dot(p, pq) / lengthSquared : 0.0f;
    if (t <= 0) {
        s.a[0] = p;
        s.count = 1;
        return p;
    }
    if (t >= 1) {
        s.a[0] = q;
        s.count = 1;
        return q;
    }
    s.a[0] = p;
    s.a[1] = q;
    s.count = 2;
    return p + pq * t;
}

// Voronoi-region walk over the triangle (after Ericson, Real-Time Collision Detection, 5.1.5).
Vector3 ClosestOnTriangle(Simplex& s, int ia, int ib, int ic) {
    const Vector3 a = s.a[ia], b = s.a[ib], c = s.a[ic];
    const Vector3 ab = b - a, ac = c - a;
    const float d1 = -Dot(ab, a), d2 = -Dot(ac, a);
    if (d1 <= 0 && d2 <= 0) {
        s.a[0] = a;
        s.count = 1;
        return a;
    }
    const float d3 = -Dot(ab, b), d4 = -Dot(ac, b);
    if (d3 >= 0 && d4 <= d3) {
        s.a[0] = b;
        s.count = 1;
        return b;
    }
    // vc, vb and va are the unscaled barycentric weights of c, b and a. A weight that is not
    // positive puts the origin beyond the edge opposite that corner, and the d values tell whether
    // it projects between the edge's ends.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        // For a = (-1, 1, 0) and b = (3, 1, 0), d1 is 4 and d3 is -12, so v = 0.25 and the point
        // is (0, 1, 0).
        const float v = d1 / (d1 - d3);
        s.a[0] = a;
        s.a[1] = b;
        s.count = 2;
        return a + ab * v;
    }
    const float d5 = -Dot(ab, c), d6 = -Dot(ac, c);
    if (d6 >= 0 && d5 <= d6) {
        s.a[0] = c;
        s.count = 1;
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const float w = d2 / (d2 - d6);
        s.a[0] = a;
        s.a[1] = c;
        s.count = 2;
        return a + ac * w;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        s.a[0] = b;
        s.a[1] = c;
        s.count = 2;
        return b + (c - b) * w;
    }
    const float sum = va + vb + vc;
    // The sum is the squared length of the triangle's normal. Written as a negation so that NaN
    // also comes here instead of reaching the division.
    if (!(sum > 0)) {
        // Degenerate (collinear) triangle: its closest point lies on an edge.
        Simplex e1 = s, e2 = s, e3 = s;
        const Vector3 p1 = ClosestOnEdge(e1, ia, ib), p2 = ClosestOnEdge(e2, ib, ic), p3 = ClosestOnEdge(e3, ia, ic);
        const float q1 = Dot(p1, p1), q2 = Dot(p2, p2), q3 = Dot(p3, p3);
        if (q1 <= q2 && q1 <= q3) {
            s = e1;
            return p1;
        }
        if (q2 <= q3) {
            s = e2;
            return p2;
        }
        s = e3;
        return p3;
    }
    const float v = vb / sum, w = vc / sum;
    s.a[0] = a;
    s.a[1] = b;
    s.a[2] = c;
    s.count = 3;
    return a + ab * v + ac * w;
}

// True when the origin and `opposite` lie on different sides of the plane through a, b, c
// (or `opposite` lies in it, so the face must be examined).
bool OriginOutsideFace(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& opposite) {
    const Vector3 n = glm::cross(b - a, c - a);
    const float originSide = -Dot(a, n);
    const float oppositeSide = Dot(opposite - a, n);
    // An origin exactly in the face's plane counts as inside when the fourth point is off that
    // plane, so an origin on the surface of a proper tetrahedron is taken as contained.
    return originSide * oppositeSide <= 0 && !(originSide == 0 && oppositeSide != 0);
}

Vector3 ClosestOnTetrahedron(Simplex& s) {
    // Three corners of each face, then the corner opposite to it.
    static constexpr int kFaces[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};
    bool any = false;
    float best = 0;
    Simplex bestSimplex;
    Vector3 bestPoint{};
    for (const auto& f : kFaces) {
        if (!OriginOutsideFace(s.a[f[0]], s.a[f[1]], s.a[f[2]], s.a[f[3]])) continue;
        // Each face works on its own copy, since ClosestOnTriangle rewrites the slots that the
        // remaining faces still read.
        Simplex face = s;
        const Vector3 p = ClosestOnTriangle(face, f[0], f[1], f[2]);
        const float q = Dot(p, p);
        if (!any || q < best) {
            any = true;
            best = q;
            bestSimplex = face;
            bestPoint = p;
        }
    }
    if (!any) return Vector3(0);  // the origin is inside: s keeps its four points
    s = bestSimplex;
    return bestPoint;
}

Vector3 ClosestOnSimplex(Simplex& s) {
    switch (s.count) {
        case 1: return s.a[0];
        case 2: return ClosestOnEdge(s, 0, 1);
        case 3: return ClosestOnTriangle(s, 0, 1, 2);
        default: return ClosestOnTetrahedron(s);
    }
}

// Farthest point along `direction`, which need not be unit length. Needs at least one point; the
// earliest wins a tie.
Vector3 Support(const Vector3* points, int count, const Vector3& direction) {
    int best = 0;
    float bestDot = Dot(points[0], direction);
    for (int i = 1; i < count; ++i) {
        const float d = Dot(points[i], direction);
        if (d > bestDot) {
            bestDot = d;
            best = i;
        }
    }
    return points[best];
}

}  // namespace

// Radius of a ball around `center` that holds the shape. The box case leaves `radius` out, as
// Bounds and RaycastShape do, while the touch tests add it; they agree only for a box whose radius
// is 0.
float WorldShape::BoundingRadius() const {
    switch (kind) {
        case CoreKind::Point: return radius;
        case CoreKind::Segment: return radius + glm::length(halfSegment);
        case CoreKind::Box: return glm::length(halfExtents);
    }
    return radius;
}

void WorldShape::Bounds(Vector3& min, Vector3& max) const {
    Vector3 extent(radius);
    if (kind == CoreKind::Segment) {
        extent += glm::abs(halfSegment);
    } else if (kind == CoreKind::Box) {
        // Absolute values let each box axis add to the extent whatever its sign. Half extents (2,
        // 1, 1) turned 90 degrees about z give (1, 2, 1).
        const glm::mat3 absAxes(glm::abs(axes[0]), glm::abs(axes[1]), glm::abs(axes[2]));
        extent = absAxes * halfExtents;
    }
    min = center - extent;
    max = center + extent;
}

// `direction` must be unit length for balls and capsules. A start strictly inside the shape is a
// miss, a hit at exactly maxDistance counts, and on a miss `distance` and `normal` are left
// untouched.
bool RaycastShape(const WorldShape& s, const Vector3& origin, const Vector3& direction, float maxDistance,
                  float& distance, Vector3& normal) {
    float t = 0;
    switch (s.kind) {
        case CoreKind::Point: {
            if (Dot(origin - s.center, origin - s.center) < s.radius * s.radius) return false;
            if (!RaycastBall(s.center, s.radius, origin, direction, t) || t > maxDistance) return false;
            normal = glm::normalize(origin + direction * t - s.center);
            break;
        }
        case CoreKind::Segment: {
            const float r = s.radius;
            const Vector3 p = s.center - s.halfSegment, q = s.center + s.halfSegment;
            // Being outside the capsule also puts the origin outside both end balls, as
            // RaycastBall requires.
            if (CoreDistanceSquared(s, origin) < r * r) return false;
            // A capsule is the union of a cylinder and two balls, so its first entry is the
            // earliest entry into any of them.
            bool hit = false;
            float tb = 0;
            if (RaycastBall(p, r, origin, direction, tb)) hit = true, t = tb;
            if (RaycastBall(q, r, origin, direction, tb) && (!hit || tb < t)) hit = true, t = tb;
            const Vector3 axis = q - p;
            const float length = glm::length(axis);
            if (length > 0) {
                const Vector3 u = axis / length;
                const Vector3 m = origin - p;
                // With the parts along the axis removed, the cylinder becomes a circle of radius r
                // in the plane across it. dPerp is shorter than unit length, hence the `a` in the
                // quadratic.
                const Vector3 dPerp = direction - u * Dot(direction, u);
                const Vector3 mPerp = m - u * Dot(m, u);
                const float a = Dot(dPerp, dPerp);
                const float b = Dot(mPerp, dPerp);
                const float c = Dot(mPerp, mPerp) - r * r;
                const float discriminant = b * b - a * c;
                // A ray nearly parallel to the axis, or one starting within the endless cylinder
                // (c < 0), can enter the capsule only through an end ball.
                if (a > 1e-12f && c >= 0 && discriminant >= 0) {
                    const float tc = (-b - std::sqrt(discriminant)) / a;
                    const float along = Dot(m + direction * tc, u);
                    // Beyond either end of the axis the cylinder is not part of the capsule; the
                    // balls cover that region.
                    if (tc >= 0 && along >= 0 && along <= length && (!hit || tc < t)) hit = true, t = tc;
                }
            }
            if (!hit || t > maxDistance) return false;
            const Vector3 point = origin + direction * t;
            normal = glm::normalize(point - ClosestOnSegment(point, p, q));
            break;
        }
        case CoreKind::Box: {
            const glm::mat3 toLocal = glm::transpose(s.axes);
            const Vector3 o = toLocal * (origin - s.center);
            const Vector3 d = toLocal * direction;
            const Vector3 h = s.halfExtents;
            if (std::fabs(o.x) < h.x && std::fabs(o.y) < h.y && std::fabs(o.z) < h.z) return false;
            float enter = -1, exit = maxDistance;
            int enterAxis = -1;
            // The ray is inside the box while it is inside all three slabs: from the latest entry
            // to the earliest exit. Half extents of 1, origin (-3, 0, 0) and direction (1, 0, 0)
            // give enter 2, exit 4 at most, and the normal -x.
            for (int i = 0; i < 3; ++i) {
                if (d[i] == 0) {
                    if (std::fabs(o[i]) > h[i]) return false;  // parallel to and outside this slab
                    continue;
                }
                float t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
                if (t0 > t1) std::swap(t0, t1);
                // The first slab crossed is taken whatever its value, so the initial -1 is never
                // compared.
                if (enterAxis < 0 || t0 > enter) {
                    enter = t0;
                    enterAxis = i;
                }
                exit = std::min(exit, t1);
            }
            // A negative entry means the box lies behind or the ray leaves from its surface. As
            // `exit` began at maxDistance, the last test also rejects hits out of range.
            if (enterAxis < 0 || enter < 0 || enter > exit) return false;
            t = enter;
            Vector3 localNormal(0);
            localNormal[enterAxis] = d[enterAxis] > 0 ? -1.0f : 1.0f;
            normal = s.axes * localNormal;
            break;
        }
    }
    distance = t;
    return true;
}

bool BallTouches(const WorldShape& s, const Vector3& centre, float radius) {
    const float reach = radius + s.radius;
    return CoreDistanceSquared(s, centre) <= reach * reach;
}

// `sweep` is how far a moved relative to b, ending at its present pose: a is tested over the whole
// path from center - sweep to center. Exact contact counts as touching.
bool ShapesTouch(const WorldShape& a, const WorldShape& b, const Vector3& sweep) {
    // The sweep is relative, so either shape may carry it: put a ball first for the cheap cases.
    if (b.kind == CoreKind::Point && a.kind != CoreKind::Point) return ShapesTouch(b, a, -sweep);
    const float reach = a.radius + b.radius;
    const bool swept = sweep != Vector3(0);
    if (a.kind == CoreKind::Point) {
        if (b.kind == CoreKind::Point) {
            // A fast ball cannot skip past another: with a now at (5, 0, 0), sweep (10, 0, 0) and
            // b at (0, 1, 0), the nearest path point is (0, 0, 0), so a reach of 1 touches.
            const Vector3 c = ClosestOnSegment(b.center, a.center - sweep, a.center);
            return Dot(b.center - c, b.center - c) <= reach * reach;
        }
        if (!swept) return CoreDistanceSquared(b, a.center) <= reach * reach;
    }
    // Room for a box's 8 corners at both ends of the sweep.
    Vector3 va[16], vb[8];
    int na = CoreVertices(a, va);
    if (swept) {
        // The hull of the corners at the start and the end is exactly the volume that a convex
        // core covers while sliding without turning.
        for (int i = 0; i < na; ++i) va[na + i] = va[i] - sweep;
        na *= 2;
    }
    const int nb = CoreVertices(b, vb);
    return HullsWithin(va, na, vb, nb, reach);
}

// Whether two convex hulls come within `within` of each other, found as the distance from the
// origin to the difference A - B. Both lists need at least one point.
bool HullsWithin(const Vector3* a, int countA, const Vector3* b, int countB, float within) {
    const float withinSquared = within * within;
    Simplex s;
    Vector3 v = a[0] - b[0];
    if (Dot(v, v) <= withinSquared) return true;
    s.a[0] = v;
    s.count = 1;
    for (int iteration = 0; iteration < 48; ++iteration) {
        // Point of the difference A - B farthest along -v.
        const Vector3 w = Support(a, countA, -v) - Support(b, countB, v);
        const float vv = Dot(v, v);
        const float vw = Dot(v, w);
        // Every point of A - B lies at least vw / |v| from the origin.
        if (vw > 0 && vw * vw > withinSquared * vv) return false;
        if (vv - vw <= 1e-6f * vv) return vv <= withinSquared;  // no closer point exists
        // At most three points survive a round that continues, so the fourth slot is always free
        // here.
        s.a[s.count++] = w;
        const Vector3 next = ClosestOnSimplex(s);
        const float nn = Dot(next, next);
        // Four points left mean that the origin is inside the tetrahedron: the hulls overlap,
        // whatever `within` is.
        if (s.count == 4 || nn <= withinSquared) return true;
        if (nn >= vv) return vv <= withinSquared;  // rounding stalled the descent
        v = next;
    }
    return Dot(v, v) <= withinSquared;
}

}  // namespace engine::physics::detail
