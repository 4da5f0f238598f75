/*
 * Shrinks a triangle mesh by snapping its vertices to a grid. A first pass over the indices joins
 * vertices into connected parts; a second sums positions per cell, and normals, colours and uvs
 * per cell, part and uv band, while remap notes which output vertex each input vertex became. The
 * output is built from those sums and the triangles are rewritten through remap. The caller's mesh
 * is assigned only after the last size check, so a refusal leaves it untouched.
 */
#include "gl/MeshSimplify.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace engine::gl {
namespace {

// Points v at its grandparent on the way up, so chains shorten as they are searched: with 3 -> 2
// -> 1 as parents, a search from 3 leaves 3 pointing straight at 1.
uint32_t FindRoot(std::vector<uint32_t>& parent, uint32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
}

// Eight uv bands per axis: vertices either side of a texture seam never average together, and
// texture detail smears over no more than a band.
constexpr float kUvBands = 8;

struct VertexKey {
    uint64_t cell;
    uint32_t part, band;
    bool operator==(const VertexKey&) const = default;
};
struct VertexKeyHash {
    size_t operator()(const VertexKey& k) const {
        // The band is at most 32 << 6 | 32 = 2080, so it stays clear of the part, which starts at
        // bit 16.
        return std::hash<uint64_t>()(k.cell * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(k.part) << 16 | k.band));
    }
};

}  // namespace

bool SimplifyByClustering(const Mesh& in, int cellsAcross, Mesh& out) {
    const size_t n = in.positions.size();
    if (n == 0 || in.indices.size() < 3 || cellsAcross < 1) return false;
    // Later loops use these values as subscripts without checking them again.
    for (uint32_t i : in.indices)
        if (i >= n) return false;

    Vector3 lo = in.positions[0], hi = lo;
    for (const Vector3& p : in.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // The 1e-6 floor keeps the cell size above zero when all points coincide.
    const float longest = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z, 1e-6f});
    const float cell = longest / static_cast<float>(cellsAcross);
    const auto cellOf = [&](const Vector3& p) {
        // With bounds 4 long and 8 cells, a cell is 0.5 wide and an offset of 1.3 falls in cell 2.
        // A point on the far edge gets index 8, so an axis can hold nine. Each index takes 21 bits
        // of the key.
        const auto c = glm::ivec3(glm::floor((p - lo) / cell));
        return (static_cast<uint64_t>(c.x) & 0x1FFFFF) | (static_cast<uint64_t>(c.y) & 0x1FFFFF) << 21 |
               (static_cast<uint64_t>(c.z) & 0x1FFFFF) << 42;
    };

    // Connected parts by shared vertex indices.
    std::vector<uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);
    for (size_t t = 0; t + 2 < in.indices.size(); t += 3)
        for (int k = 1; k < 3; ++k) {
            const uint32_t a = FindRoot(parent, in.indices[t]), b = FindRoot(parent, in.indices[t + static_cast<size_t>(k)]);
            if (a != b) parent[b] = a;
        }

    // One position per cell, one vertex per (cell, part, uv band).
    struct Sum {
        Vector3 position{0};
        int count = 0;
    };
    struct Attributes {
        Vector3 normal{0};
        Vector4 color{0};
        Vector2 uv{0};
        int count = 0;
        uint64_t cellKey = 0;
    };
    std::unordered_map<uint64_t, Sum> cells;
    std::unordered_map<VertexKey, uint32_t, VertexKeyHash> vertexOf;
    std::vector<Attributes> attributes;
    std::vector<uint32_t> remap(n);
    const bool hasNormals = in.normals.size() == n, hasColors = in.colors.size() == n, hasUvs = in.uvs.size() == n;
    for (size_t i = 0; i < n; ++i) {
        const uint64_t c = cellOf(in.positions[i]);
        Sum& s = cells[c];
        s.position += in.positions[i];
        s.count += 1;
        const Vector2 uv = hasUvs ? in.uvs[i] : Vector2(0);
        // Clamping to -16..16 and adding 16 gives 0..32, which fits in six bits: uv (0.3, 0.9) has
        // bands 2 and 7, stored as 18 << 6 | 23.
        const auto band = static_cast<uint32_t>(std::clamp(static_cast<int>(std::floor(uv.x * kUvBands)), -16, 16) + 16) << 6 |
                          static_cast<uint32_t>(std::clamp(static_cast<int>(std::floor(uv.y * kUvBands)), -16, 16) + 16);
        const VertexKey key{c, FindRoot(parent, static_cast<uint32_t>(i)), band};
        auto [it, added] = vertexOf.try_emplace(key, static_cast<uint32_t>(attributes.size()));
        if (added) attributes.push_back({});
        Attributes& a = attributes[it->second];
        a.cellKey = c;
        if (hasNormals) a.normal += in.normals[i];
        if (hasColors) a.color += Vector4(in.colors[i].r, in.colors[i].g, in.colors[i].b, in.colors[i].a);
        a.uv += uv;
        a.count += 1;
        remap[i] = it->second;
    }

    Mesh result;
    result.name = in.name + " (coarse)";
    result.positions.reserve(attributes.size());
    for (const Attributes& a : attributes) {
        // The position comes from the whole cell, not from this group, so vertices split by part
        // or uv still coincide exactly.
        const Sum& s = cells[a.cellKey];
        result.positions.push_back(s.position / static_cast<float>(s.count));
        const float k = 1.0f / static_cast<float>(a.count);
        // Opposite normals can cancel out, and normalising a zero vector would divide by zero.
        if (hasNormals) result.normals.push_back(glm::length(a.normal) > 1e-12f ? glm::normalize(a.normal) : Vector3(0, 1, 0));
        if (hasColors) result.colors.push_back({a.color.r * k, a.color.g * k, a.color.b * k, a.color.a * k});
        if (hasUvs) result.uvs.push_back(a.uv * k);
    }
    for (size_t t = 0; t + 2 < in.indices.size(); t += 3) {
        const uint32_t a = remap[in.indices[t]], b = remap[in.indices[t + 1]], c = remap[in.indices[t + 2]];
        // Collapsed triangles go; so do those squeezed flat between merged corners.
        if (a == b || b == c || a == c) continue;
        const Vector3 &pa = result.positions[a], &pb = result.positions[b], &pc = result.positions[c];
        if (glm::length(glm::cross(pb - pa, pc - pa)) < 1e-12f) continue;
        result.indices.insert(result.indices.end(), {a, b, c});
    }
    // At most half the indices may remain: from 3600, 1800 pass and 1803 do not.
    if (result.indices.size() * 2 > in.indices.size()) return false;
    out = std::move(result);
    return true;
}

}  // namespace engine::gl
