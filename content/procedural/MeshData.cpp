/*
 * Joins, measures, transforms and checks indexed triangle meshes, all working in place or on the
 * caller's data with no state kept between calls. Volume, centre and normal sums take each face's
 * direction from OutwardNormal, so they depend on the corner order. Apart from IsWellFormed,
 * nothing here tests indices before using them, so a mesh must have valid ones first.
 */
#include "content/procedural/MeshData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

namespace content::procedural {

size_t PositionHash::operator()(const Vector3& p) const {
    // -0 and +0 compare equal but differ in bits: fold them together.
    const float x = p.x == 0 ? 0.0f : p.x, y = p.y == 0 ? 0.0f : p.y, z = p.z == 0 ? 0.0f : p.z;
    const uint64_t h = std::bit_cast<uint32_t>(x) * 0x9E3779B97F4A7C15ull ^
                       std::bit_cast<uint32_t>(y) * 0xC2B2AE3D27D4EB4Full ^
                       std::bit_cast<uint32_t>(z) * 0x165667B19E3779F9ull;
    // Multiplying carries bits upwards only: 1.0f has 23 zero low bits and so does its product.
    // The shift brings high bits down for tables that pick buckets by the low ones.
    return static_cast<size_t>(h ^ (h >> 29));
}

Bounds ComputeBounds(const MeshData& mesh) {
    if (mesh.positions.empty()) return {};
    // Starts from a real vertex, since a zero box would pull in the origin: x from 2 to 5 would
    // come out as 0 to 5.
    Bounds b{mesh.positions[0], mesh.positions[0]};
    for (const Vector3& p : mesh.positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

void Append(MeshData& into, const MeshData& part) {
    // Must be read before the inserts below. With 4 vertices already present, the part's index 2
    // becomes 6.
    const auto base = static_cast<uint32_t>(into.positions.size());
    into.positions.insert(into.positions.end(), part.positions.begin(), part.positions.end());
    into.normals.insert(into.normals.end(), part.normals.begin(), part.normals.end());
    into.colors.insert(into.colors.end(), part.colors.begin(), part.colors.end());
    into.uvs.insert(into.uvs.end(), part.uvs.begin(), part.uvs.end());
    // No reserve here: seeds and glyphs append many small parts, and an exact
    // reserve per call would defeat the vector's geometric growth.
    for (uint32_t i : part.indices) into.indices.push_back(base + i);
}

MeshData Merge(std::span<const MeshData> parts) {
    MeshData out;
    for (const MeshData& part : parts) Append(out, part);
    return out;
}

void Transform(MeshData& mesh, const Matrix4& m) {
    const glm::mat3 linear(m);
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // turns the direction (1, 1, 0) into (0.5, 1, 0). The matrix must be invertible.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    for (Vector3& p : mesh.positions) p = Vector3(m * engine::Vector4(p, 1.0f));
    for (Vector3& n : mesh.normals) {
        const Vector3 t = normalMatrix * n;
        const float len = glm::length(t);
        if (len > 0) n = t / len;
    }
    if (glm::determinant(linear) < 0) FlipWinding(mesh);
}

float Volume(const MeshData& mesh) {
    // Sum of signed tetrahedra against the origin; doubles keep large sums exact enough.
    double sum = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vector3& a = mesh.positions[mesh.indices[i]];
        const Vector3& b = mesh.positions[mesh.indices[i + 1]];
        const Vector3& c = mesh.positions[mesh.indices[i + 2]];
        // Each term is six times a tetrahedron's signed volume. Faces turned towards the origin
        // subtract, so the origin may lie outside the mesh. A unit cube sums to 6, giving 1.
        sum += static_cast<double>(glm::dot(a, OutwardNormal(a, b, c)));
    }
    return static_cast<float>(sum / 6.0);
}

Vector3 VolumeCentre(const MeshData& mesh) {
    // Per-triangle terms in float, the running sums in double.
    double volume = 0, mx = 0, my = 0, mz = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vector3& a = mesh.positions[mesh.indices[i]];
        const Vector3& b = mesh.positions[mesh.indices[i + 1]];
        const Vector3& c = mesh.positions[mesh.indices[i + 2]];
        const float v = glm::dot(a, OutwardNormal(a, b, c));
        const Vector3 m = (a + b + c) * (v * 0.25f);  // tetrahedron centroid (0 + a + b + c) / 4
        volume += v;
        mx += m.x;
        my += m.y;
        mz += m.z;
    }
    // Both sums carry the same factor of six, so it cancels in the division, and an inside-out
    // mesh gives the same centre. The test avoids dividing by nearly zero for flat, open or empty
    // meshes.
    if (std::fabs(volume) < 1e-9) return ComputeBounds(mesh).Center();
    return Vector3(static_cast<float>(mx / volume), static_cast<float>(my / volume), static_cast<float>(mz / volume));
}

void ComputeNormals(MeshData& mesh, bool weldEqualPositions) {
    std::vector<uint32_t> weld(mesh.positions.size());
    if (weldEqualPositions) {
        std::unordered_map<Vector3, uint32_t, PositionHash> firstAt;
        firstAt.reserve(mesh.positions.size());
        // Every copy maps to the first vertex at its position: copies 3 and 9 both get 3, so faces
        // add to sum[3] and both read it back.
        for (uint32_t i = 0; i < mesh.positions.size(); ++i) weld[i] = firstAt.try_emplace(mesh.positions[i], i).first->second;
    } else {
        for (uint32_t i = 0; i < mesh.positions.size(); ++i) weld[i] = i;
    }

    std::vector<Vector3> sum(mesh.positions.size(), Vector3(0));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
        // The cross product's length is twice the area: large faces weigh more.
        const Vector3 n = OutwardNormal(mesh.positions[ia], mesh.positions[ib], mesh.positions[ic]);
        sum[weld[ia]] += n;
        sum[weld[ib]] += n;
        sum[weld[ic]] += n;
    }
    mesh.normals.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vector3 s = sum[weld[i]];
        const float len = glm::length(s);
        // Vertices without faces, or whose faces cancel out, get an up vector instead of a
        // division by zero.
        mesh.normals[i] = len > 1e-20f ? s / len : Vector3(0, 1, 0);
    }
}

void FlipWinding(MeshData& mesh) {
    // Only indices change; stored normals keep their direction, which Transform relies on after
    // converting them itself.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
}

bool IsWellFormed(const MeshData& mesh) {
    const size_t n = mesh.positions.size();
    if (mesh.normals.size() != n || mesh.colors.size() != n || mesh.uvs.size() != n) return false;
    if (mesh.indices.size() % 3 != 0) return false;
    // An empty mesh passes. Closedness and winding are not tested.
    return std::all_of(mesh.indices.begin(), mesh.indices.end(), [n](uint32_t i) { return i < n; });
}

}  // namespace content::procedural
