// The coarse copies the renderer draws for small, dense meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "gl/MeshSimplify.h"

using namespace engine;

namespace {

// The upper half of a unit sphere (green skin) closed by a flat disc (red flesh) whose rim
// vertices are separate from the skin's but at the same places, as a cut fruit's are.
Mesh HalfFruit(int rings, int segments) {
    Mesh m;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float theta = 1.5707963f * static_cast<float>(r) / static_cast<float>(rings);
            const float phi = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            m.positions.push_back(n);
            m.normals.push_back(n);
            m.colors.push_back({0, 1, 0, 1});
            m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings)});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<uint32_t>(r * (segments + 1) + s), b = a + static_cast<uint32_t>(segments) + 1;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    const auto centre = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back({0, 0, 0});
    m.normals.push_back({0, -1, 0});
    m.colors.push_back({1, 0, 0, 1});
    m.uvs.push_back({0.5f, 0.5f});
    const auto rim = static_cast<size_t>(rings * (segments + 1));
    for (int s = 0; s <= segments; ++s) {
        m.positions.push_back(m.positions[rim + static_cast<size_t>(s)]);
        m.normals.push_back({0, -1, 0});
        m.colors.push_back({1, 0, 0, 1});
        m.uvs.push_back({0.5f, 0.5f});
    }
    for (int s = 0; s < segments; ++s) m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
    return m;
}

TEST(MeshSimplify, DenseMeshShrinksAndKeepsItsPartsApartWithoutCracks) {
    const Mesh in = HalfFruit(24, 48);
    Mesh out;
    ASSERT_TRUE(gl::SimplifyByClustering(in, 8, out));
    EXPECT_LT(out.indices.size() * 4, in.indices.size());
    ASSERT_EQ(out.normals.size(), out.positions.size());
    ASSERT_EQ(out.colors.size(), out.positions.size());
    for (uint32_t i : out.indices) ASSERT_LT(i, out.positions.size());

    // No vertex mixes skin and flesh, and every flesh vertex shares its place with a skin one
    // wherever they met: the rim stays sealed.
    std::set<std::tuple<float, float, float>> skin;
    for (size_t i = 0; i < out.positions.size(); ++i) {
        const Color& c = out.colors[i];
        EXPECT_TRUE((c.r == 0 && c.g == 1) || (c.r == 1 && c.g == 0)) << "vertex " << i << " blends its colour";
        EXPECT_NEAR(glm::length(out.normals[i]), 1, 1e-4);
        if (c.g == 1) skin.emplace(out.positions[i].x, out.positions[i].y, out.positions[i].z);
    }
    int rimVertices = 0;
    for (size_t i = 0; i < out.positions.size(); ++i) {
        if (out.colors[i].r != 1 || glm::length(Vector2(out.positions[i].x, out.positions[i].z)) < 0.8f) continue;
        ++rimVertices;
        EXPECT_TRUE(skin.count({out.positions[i].x, out.positions[i].y, out.positions[i].z})) << "flesh vertex " << i << " off the skin";
    }
    EXPECT_GT(rimVertices, 8);
}

TEST(MeshSimplify, RefusesWhatWouldNotShrinkOrIsMalformed) {
    Mesh out;
    out.name = "untouched";
    EXPECT_FALSE(gl::SimplifyByClustering(HalfFruit(3, 6), 8, out));
    Mesh broken = HalfFruit(24, 48);
    broken.indices.push_back(static_cast<uint32_t>(broken.positions.size()));
    broken.indices.push_back(0);
    broken.indices.push_back(1);
    EXPECT_FALSE(gl::SimplifyByClustering(broken, 8, out));
    EXPECT_EQ(out.name, "untouched");
}

}  // namespace
