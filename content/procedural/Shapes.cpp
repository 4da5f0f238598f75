/*
 * Turns callbacks for shape, section, placement and colour into closed triangle meshes. Each
 * builder first lays down vertices through one helper, then adds triangles, settles which way they
 * face, and computes normals last, from the finished mesh. Tubes choose the winding triangle by
 * triangle; closed surfaces and prisms wind consistently and are flipped as a whole if needed.
 * Where uvs have to jump at a seam the vertex is doubled with exactly the same position, so the
 * surface stays closed. The leaf is a closed surface with its own shape and paint.
 */
#include "content/procedural/Shapes.h"

#include <cassert>
#include <cmath>

#include "content/procedural/Noise.h"

namespace content::procedural {

namespace {

// Pushes to all four arrays so they stay the same length. The normal is a placeholder until
// ComputeNormals runs.
uint32_t AddVertex(MeshData& m, const Vector3& p, const Color& c, const Vector2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(Vector3(0, 1, 0));
    m.colors.push_back(c);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// Emits a triangle facing `outward`; used where the winding of a grid is not
// obvious from its parameters (tubes bend in any direction).
void AddFacing(MeshData& m, uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
    const Vector3 n = OutwardNormal(m.positions[a], m.positions[b], m.positions[c]);
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// A negative signed volume means the faces point inwards. This flips all or nothing, so the
// triangles must already agree with each other.
void OrientOutward(MeshData& m) {
    if (Volume(m) < 0) FlipWinding(m);
}

}  // namespace

MeshData MakeClosedSurface(int segments, int rings, const SurfaceFn& shape, const PaintFn& paint) {
    assert(segments >= 3 && rings >= 2);
    MeshData m;
    const int columns = segments + 1;
    m.positions.reserve(static_cast<size_t>(columns * (rings - 1) + 2));

    const Vector3 bottom = shape(0, 0);
    const uint32_t bottomIndex = AddVertex(m, bottom, paint(bottom, 0.5f, 0), {0.5f, 0});
    for (int j = 1; j < rings; ++j) {
        const float v = static_cast<float>(j) / static_cast<float>(rings);
        Vector3 first{};
        for (int i = 0; i < columns; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(segments);
            // The seam copy takes the first point's exact bits so the mesh welds closed.
            const Vector3 p = i == segments ? first : shape(u, v);
            if (i == 0) first = p;
            AddVertex(m, p, paint(p, u, v), {u, v});
        }
    }
    const Vector3 top = shape(0, 1);
    const uint32_t topIndex = AddVertex(m, top, paint(top, 0.5f, 1), {0.5f, 1});

    // Vertex 0 is the bottom pole, hence the 1. With 49 columns, ring 2 at column 3 is vertex 1 +
    // 49 + 3 = 53.
    auto ring = [&](int j, int i) { return static_cast<uint32_t>(1 + (j - 1) * columns + i); };
    for (int i = 0; i < segments; ++i) {
        // An edge shared by two triangles must run in opposite directions in them. The pole fans
        // are ordered to match the quads, which gives the one consistent winding OrientOutward
        // needs. With two rings there are no quads and the fans meet directly.
        m.indices.insert(m.indices.end(), {bottomIndex, ring(1, i + 1), ring(1, i)});
        for (int j = 1; j + 1 < rings; ++j) {
            const uint32_t p00 = ring(j, i), p10 = ring(j, i + 1), p01 = ring(j + 1, i), p11 = ring(j + 1, i + 1);
            m.indices.insert(m.indices.end(), {p00, p10, p01, p10, p11, p01});
        }
        m.indices.insert(m.indices.end(), {ring(rings - 1, i), ring(rings - 1, i + 1), topIndex});
    }
    // The shape decides which way u turns; the volume's sign tells us.
    OrientOutward(m);
    ComputeNormals(m);
    return m;
}

MeshData MakeTube(std::span<const Vector3> path, int sides, const SectionFn& section, const PaintFn& paint,
                  Vector3 upHint, bool loop) {
    assert(path.size() >= 2 && sides >= 3);
    const size_t n = path.size();
    const int columns = sides + 1;
    MeshData m;

    // Direction from the previous point to the next; at an open end the point itself stands in for
    // the missing neighbour. The two points must differ, or there is nothing to normalize.
    auto tangentAt = [&](size_t i) {
        const Vector3 prev = (i == 0) ? (loop ? path[n - 1] : path[0]) : path[i - 1];
        const Vector3 next = (i + 1 == n) ? (loop ? path[0] : path[n - 1]) : path[i + 1];
        return glm::normalize(next - prev);
    };

    // With a loop, ring n repeats ring 0 so the uvs can run 0..1 along it.
    const size_t ringCount = loop ? n + 1 : n;
    for (size_t r = 0; r < ringCount; ++r) {
        const size_t i = r % n;
        const Vector3 t = tangentAt(i);
        // Takes the part along the tangent out of the hint. A hint parallel to the path would
        // leave a zero vector. Each frame comes from the hint alone, so no twist builds up along
        // the path.
        const Vector3 up = glm::normalize(upHint - glm::dot(upHint, t) * t);
        const Vector3 side = glm::cross(t, up);
        const float along = static_cast<float>(r) / static_cast<float>(ringCount - 1);
        const size_t firstOfRing = m.positions.size();
        for (int k = 0; k < columns; ++k) {
            const float a = kTwoPi * static_cast<float>(k % sides) / static_cast<float>(sides);
            Vector3 p;
            if (k == sides) {
                p = m.positions[firstOfRing];
            } else if (loop && r == n) {
                // Ring 0 fills the first vertices, so k alone finds the point to repeat. Copying
                // it closes the loop without rounding gaps.
                p = m.positions[static_cast<size_t>(k)];
            } else {
                const Vector2 o = section(i, a);
                p = path[i] + side * o.x + up * o.y;
            }
            const float around = static_cast<float>(k) / static_cast<float>(sides);
            // The uv order is the reverse of the paint arguments: u runs around the tube, v along
            // it.
            AddVertex(m, p, paint(p, along, around), {around, along});
        }
    }

    auto vtx = [&](size_t r, int k) { return static_cast<uint32_t>(r * static_cast<size_t>(columns) + static_cast<size_t>(k)); };
    for (size_t r = 0; r + 1 < ringCount; ++r) {
        const Vector3 mid = (path[r % n] + path[(r + 1) % n]) * 0.5f;
        for (int k = 0; k < sides; ++k) {
            const uint32_t a = vtx(r, k), b = vtx(r, k + 1), c = vtx(r + 1, k), d = vtx(r + 1, k + 1);
            // Outward is the direction from the middle of this path segment to the middle of the
            // quad, so the section should surround the path.
            const Vector3 outward = (m.positions[a] + m.positions[b] + m.positions[c] + m.positions[d]) * 0.25f - mid;
            AddFacing(m, a, b, c, outward);
            AddFacing(m, b, d, c, outward);
        }
    }
    if (!loop) {
        const size_t last = ringCount - 1;
        const uint32_t start = AddVertex(m, path[0], paint(path[0], 0, 0), {0.5f, 0});
        const uint32_t end = AddVertex(m, path[n - 1], paint(path[n - 1], 1, 0), {0.5f, 1});
        for (int k = 0; k < sides; ++k) {
            // Each cap is a fan from the path's end point and faces away from the tube. It reuses
            // the ring's vertices.
            AddFacing(m, start, vtx(0, k), vtx(0, k + 1), -tangentAt(0));
            AddFacing(m, end, vtx(last, k), vtx(last, k + 1), tangentAt(n - 1));
        }
    }
    ComputeNormals(m);
    return m;
}

MeshData MakePrism(std::span<const Vector2> polygon, const std::function<Vector3(Vector2, float)>& place,
                   Color color) {
    assert(polygon.size() >= 3);
    MeshData m;
    Vector2 lo = polygon[0], hi = polygon[0];
    for (const Vector2& q : polygon) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // The minimum avoids dividing by zero when the polygon has no extent along an axis.
    const Vector2 span = glm::max(hi - lo, Vector2(1e-6f));
    auto uvOf = [&](Vector2 q) { return (q - lo) / span; };
    const size_t n = polygon.size();

    // Each face gets its own vertices so the normals keep the edges hard. The
    // ends fan from the centroid so a curved placement bulges with the surface.
    Vector2 centroid(0);
    // The mean of the corners lies inside a convex polygon, so the fan does not fold over.
    for (const Vector2& q : polygon) centroid += q / static_cast<float>(polygon.size());
    for (float h : {0.0f, 1.0f}) {
        const uint32_t centre = AddVertex(m, place(centroid, h), color, uvOf(centroid));
        for (const Vector2& q : polygon) AddVertex(m, place(q, h), color, uvOf(q));
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t a = centre + 1 + k, b = centre + 1 + static_cast<uint32_t>((k + 1) % n);
            // The two ends wind in opposite directions, as they face away from each other.
            if (h == 1.0f) m.indices.insert(m.indices.end(), {centre, a, b});
            else m.indices.insert(m.indices.end(), {centre, b, a});
        }
    }
    for (size_t k = 0; k < n; ++k) {
        const Vector2 q0 = polygon[k], q1 = polygon[(k + 1) % n];
        const uint32_t b0 = AddVertex(m, place(q0, 0), color, uvOf(q0));
        const uint32_t b1 = AddVertex(m, place(q1, 0), color, uvOf(q1));
        const uint32_t t1 = AddVertex(m, place(q1, 1), color, uvOf(q1));
        const uint32_t t0 = AddVertex(m, place(q0, 1), color, uvOf(q0));
        m.indices.insert(m.indices.end(), {b0, b1, t1, b0, t1, t0});
    }
    // A clockwise polygon or a mirroring placement turns every face inwards together, so one flip
    // puts them right.
    OrientOutward(m);
    ComputeNormals(m, false);
    return m;
}

MeshData MakeLeaf(float length, float width, float thickness, float bend, Color base, Color tip) {
    auto shape = [=](float u, float v) {
        const float a = kTwoPi * u;
        // Widest a little below the middle, pointed at the tip.
        const float w = width * std::pow(std::max(0.0f, std::sin(kPi * v)), 0.75f) * (1.0f - 0.35f * v);
        const float x = w * std::cos(a);
        const float fold = 0.35f * std::fabs(x);
        // The sine terms separate the two faces and close them at base and tip. The fold lifts
        // both faces alike, so it leaves the thickness unchanged. The bend grows with the square
        // of v: a quarter of it at half length, all of it at the tip.
        const float z = thickness * std::sin(a) * std::sin(kPi * v) + fold + bend * v * v;
        return Vector3(x, length * v, z);
    };
    auto paint = [=](const Vector3& p, float, float v) {
        const float rib = 1.0f - Smoothstep(0.0f, width * 0.12f, std::fabs(p.x));
        const Color c = Mix(base, tip, v);
        return Mix(c, Shade(c, 1.35f), rib * 0.6f);
    };
    return MakeClosedSurface(10, 10, shape, paint);
}

}  // namespace content::procedural
