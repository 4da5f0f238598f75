#pragma once
// Plain triangle meshes as the generators hand them to the renderer.
//
// Layout: positions, normals, colors and uvs are parallel arrays (one entry per
// vertex, all the same length); indices hold three entries per triangle.
// Winding: seen from outside, a triangle's corners run counter-clockwise on the
// screen. The world is left-handed (x right, y up, z away from the camera), so
// for a triangle (a, b, c) the arithmetic cross(b - a, c - a) points *into*
// the mesh; OutwardNormal() gives the outward one. Closed meshes weld by exact
// position (a vertex may be repeated for a uv seam with the same position).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Math.h"

namespace content::procedural {

using engine::Color;
using engine::Matrix4;
using engine::Vector2;
using engine::Vector3;

struct MeshData {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;  // unit length, smooth unless a part is flat
    std::vector<Color> colors;     // vertex colours, linear 0..1; alpha 1, or kCutFaceAlpha on cut faces
    std::vector<Vector2> uvs;      // 0..1; spherical on fruit, planar on cut faces
    std::vector<uint32_t> indices;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    bool Empty() const { return indices.empty(); }
};

struct Bounds {
    Vector3 min{0};
    Vector3 max{0};
    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return max - min; }
};

/// Hashes the exact bits of a position, for welding seam copies.
struct PositionHash {
    size_t operator()(const Vector3& p) const;
};

/// Axis-aligned box of all positions; a zero box for an empty mesh.
Bounds ComputeBounds(const MeshData& mesh);

/// Appends `part`'s vertices and triangles to `into`.
void Append(MeshData& into, const MeshData& part);
MeshData Merge(std::span<const MeshData> parts);

/// Applies an affine matrix to positions and normals; a mirroring matrix also
/// flips the winding so fronts stay outside.
void Transform(MeshData& mesh, const Matrix4& m);

/// Unnormalised outward normal of a triangle wound as described at the top.
inline Vector3 OutwardNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    return glm::cross(c - a, b - a);
}

/// Enclosed volume of a closed mesh (positive when wound as described).
float Volume(const MeshData& mesh);
/// Centre of the enclosed volume; the box centre when the volume is about zero.
Vector3 VolumeCentre(const MeshData& mesh);

/// Recomputes normals as the area-weighted average of the faces around each
/// vertex. With `weldEqualPositions` seam copies share one smooth normal;
/// without it, parts built from separate vertices per face keep hard edges.
void ComputeNormals(MeshData& mesh, bool weldEqualPositions = true);

/// Reverses every triangle (inside out).
void FlipWinding(MeshData& mesh);

/// True when the parallel arrays agree and every index is in range.
bool IsWellFormed(const MeshData& mesh);

}  // namespace content::procedural
