#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "content/procedural/FruitMeshes.h"
#include "content/procedural/MeshCut.h"
#include "content/procedural/MeshData.h"
#include "content/procedural/Props.h"
#include "content/procedural/Shapes.h"

namespace content::procedural {

void PrintTo(FruitKind kind, std::ostream* os) { *os << GetFruitLook(kind).name; }

namespace {

// ---- helpers -------------------------------------------------------------------

using Key = std::tuple<float, float, float>;
Key KeyOf(const Vector3& p) { return {p.x == 0 ? 0.0f : p.x, p.y == 0 ? 0.0f : p.y, p.z == 0 ? 0.0f : p.z}; }

// Directed edges welded by position that have no partner running the other way.
// Zero means the mesh is closed and consistently wound.
int UnmatchedEdges(const MeshData& m) {
    std::map<std::pair<Key, Key>, int> count;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const Key a = KeyOf(m.positions[m.indices[t + k]]);
            const Key b = KeyOf(m.positions[m.indices[t + (k + 1) % 3]]);
            if (a != b) ++count[{a, b}];
        }
    }
    int unmatched = 0;
    for (const auto& [edge, n] : count) {
        const auto back = count.find({edge.second, edge.first});
        unmatched += std::abs(n - (back == count.end() ? 0 : back->second));
    }
    return unmatched;
}

MeshData UnitSphere(Color color, int segments = 32, int rings = 16) {
    return MakeClosedSurface(
        segments, rings,
        [](float u, float v) {
            const float t = 6.2831853f * u, p = 3.14159265f * v;
            return Vector3(std::sin(p) * std::cos(t), -std::cos(p), std::sin(p) * std::sin(t));
        },
        [=](const Vector3&, float, float) { return color; });
}

bool Near(const Color& a, const Color& b, float tol = 1e-4f) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

// Triangles of `m` lying in the plane, i.e. the cap.
std::vector<size_t> CapTriangles(const MeshData& m, Vector3 point, Vector3 normal) {
    std::vector<size_t> out;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        bool inPlane = true;
        for (int k = 0; k < 3; ++k) inPlane &= std::fabs(glm::dot(m.positions[m.indices[t + k]] - point, normal)) < 1e-4f;
        if (inPlane) out.push_back(t);
    }
    return out;
}

float Area(const MeshData& m, const std::vector<size_t>& triangles) {
    float sum = 0;
    for (size_t t : triangles) {
        const Vector3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]], &c = m.positions[m.indices[t + 2]];
        sum += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    return sum;
}

const Color kSkin{0.8f, 0.1f, 0.1f, 1};
const Color kFlesh{1.0f, 0.9f, 0.6f, 1};

// ---- meshes ------------------------------------------------------------------------

struct NamedMesh {
    std::string name;
    MeshData mesh;
};

std::vector<NamedMesh> AllThrownMeshes() {
    std::vector<NamedMesh> out;
    for (const FruitLook& look : FruitLooks()) out.push_back({look.name, MakeFruitMesh(look.kind)});
    for (const PropLook& look : PropLooks()) out.push_back({look.name, MakePropMesh(look.kind)});
    return out;
}

TEST(ProceduralMeshTest, EveryFruitAndPropIsClosedOutwardAndAboutUnitSize) {
    for (const auto& [name, m] : AllThrownMeshes()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(IsWellFormed(m));
        EXPECT_EQ(UnmatchedEdges(m), 0);
        EXPECT_GT(Volume(m), 0.1f);
        const Bounds b = ComputeBounds(m);
        const float extent = std::max({b.Size().x, b.Size().y, b.Size().z});
        EXPECT_GT(extent, 1.5f);
        EXPECT_LT(extent, 3.0f);
        EXPECT_LT(glm::length(b.Center()), 0.6f);
        for (size_t i = 0; i < m.VertexCount(); ++i) {
            ASSERT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-3f) << "vertex " << i;
            const Color& c = m.colors[i];
            ASSERT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a == 1) << "vertex " << i;
        }
    }
}

TEST(ProceduralMeshTest, FruitLooksAreIndexedByKindAndDistinct) {
    ASSERT_EQ(FruitLooks().size(), static_cast<size_t>(kFruitKindCount));
    for (size_t i = 0; i < FruitLooks().size(); ++i) {
        const FruitLook& a = FruitLooks()[i];
        EXPECT_EQ(static_cast<size_t>(a.kind), i);
        EXPECT_TRUE(Near(a.cap.flesh, a.flesh)) << a.name;
        for (size_t j = i + 1; j < FruitLooks().size(); ++j) {
            const FruitLook& b = FruitLooks()[j];
            EXPECT_STRNE(a.name, b.name);
            const float skinGap = std::fabs(a.skin.r - b.skin.r) + std::fabs(a.skin.g - b.skin.g) + std::fabs(a.skin.b - b.skin.b);
            const float fleshGap = std::fabs(a.flesh.r - b.flesh.r) + std::fabs(a.flesh.g - b.flesh.g) + std::fabs(a.flesh.b - b.flesh.b);
            EXPECT_GT(skinGap + fleshGap, 0.2f) << a.name << " looks like " << b.name;
        }
    }
}

// The renderer culls clockwise triangles on screen; the camera is at -z looking
// along +z with x right and y up. The triangle nearest the camera must survive.
TEST(ProceduralMeshTest, SurfaceFacingTheCameraIsCounterClockwiseOnScreen) {
    const MeshData m = MakeFruitMesh(FruitKind::Orange);
    size_t nearest = 0;
    float best = 1e9f;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const float z = m.positions[m.indices[t]].z + m.positions[m.indices[t + 1]].z + m.positions[m.indices[t + 2]].z;
        if (z < best) best = z, nearest = t;
    }
    const Vector3 &a = m.positions[m.indices[nearest]], &b = m.positions[m.indices[nearest + 1]],
                  &c = m.positions[m.indices[nearest + 2]];
    const float screenArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GT(screenArea, 0);
    EXPECT_LT(glm::normalize(OutwardNormal(a, b, c)).z, -0.9f);
    EXPECT_LT(m.normals[m.indices[nearest]].z, -0.9f);
}

TEST(ProceduralMeshTest, TransformMovesNormalsAndKeepsMirroredMeshesOutward) {
    MeshData m = UnitSphere(kSkin, 12, 8);
    const float volume = Volume(m);
    Transform(m, glm::scale(Matrix4(1), Vector3(-2, 1, 1)));
    EXPECT_NEAR(Volume(m), 2 * volume, 1e-3f);
    EXPECT_EQ(UnmatchedEdges(m), 0);
    for (size_t i = 0; i < m.VertexCount(); ++i) EXPECT_GT(glm::dot(m.normals[i], m.positions[i]), 0) << i;
}

TEST(ProceduralMeshTest, GenerationIsDeterministic) {
    const MeshData a = MakeFruitMesh(FruitKind::Pineapple), b = MakeFruitMesh(FruitKind::Pineapple);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    EXPECT_TRUE(std::equal(a.positions.begin(), a.positions.end(), b.positions.begin()));
    EXPECT_TRUE(std::equal(a.colors.begin(), a.colors.end(), b.colors.begin()));
}

// ---- cutting ------------------------------------------------------------------------

class FruitPieceSetTest : public testing::TestWithParam<FruitKind> {};

TEST_P(FruitPieceSetTest, HalvesAreClosedOnTheirSidesAndAddUpToTheWhole) {
    const FruitLook& look = GetFruitLook(GetParam());
    const MeshData whole = MakeFruitMesh(look.kind);
    const float volume = Volume(whole);
    const auto sets = MakeFruitPieceSets(look.kind);
    for (int o = 0; o < kCutOrientationCount; ++o) {
        SCOPED_TRACE("orientation " + std::to_string(o));
        const FruitPieces& set = sets[static_cast<size_t>(o)];
        const Vector3 n = set.planeNormal;
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
        EXPECT_NEAR(n.z, 0.0f, 1e-6f);
        float sum = 0;
        for (size_t h = 0; h < 2; ++h) {
            const MeshData& half = set.halves[h];
            const float side = h == 0 ? 1.0f : -1.0f;
            ASSERT_TRUE(IsWellFormed(half));
            EXPECT_EQ(UnmatchedEdges(half), 0);
            const float v = Volume(half);
            EXPECT_GT(v, 0.25f * volume);
            sum += v;
            float worst = 0;
            for (const Vector3& p : half.positions) worst = std::min(worst, side * glm::dot(p, n));
            EXPECT_GT(worst, -1e-4f);
            EXPECT_GT(side * glm::dot(set.centres[h], n), 0.1f);
            EXPECT_FALSE(CapTriangles(half, Vector3(0), n).empty());
        }
        EXPECT_NEAR(sum, volume, 1e-3f * volume);
    }
}

INSTANTIATE_TEST_SUITE_P(AllFruit, FruitPieceSetTest,
                         testing::Values(FruitKind::Apple, FruitKind::Orange, FruitKind::Lemon, FruitKind::Watermelon,
                                         FruitKind::Peach, FruitKind::Kiwi, FruitKind::Coconut, FruitKind::Pineapple),
                         [](const auto& info) { return std::string(GetFruitLook(info.param).name); });

TEST(MeshCutTest, OrientationsCutAlongTheStroke) {
    const float h = std::sqrt(0.5f);
    const struct {
        int orientation;
        Vector3 stroke;
    } cases[] = {{0, {0, 1, 0}}, {1, {1, 0, 0}}, {2, {h, h, 0}}, {3, {h, -h, 0}}};
    for (const auto& c : cases) {
        const Vector3 n = CutPlaneNormal(c.orientation);
        EXPECT_NEAR(glm::dot(n, c.stroke), 0, 1e-6f) << c.orientation;
        EXPECT_NEAR(glm::dot(n, Vector3(0, 0, 1)), 0, 1e-6f) << c.orientation;
    }
    EXPECT_GT(CutPlaneNormal(0).x, 0);
    EXPECT_GT(CutPlaneNormal(1).y, 0);
}

TEST(MeshCutTest, CapOfASphereIsAFleshColouredDiscFacingAwayFromItsHalf) {
    const MeshData sphere = UnitSphere(kSkin, 48, 24);
    const Vector3 n = glm::normalize(Vector3(0.3f, 1, 0.2f));
    const CutHalves cut = CutMesh(sphere, Vector3(0), n, kFlesh);
    const struct {
        const MeshData* half;
        float facing;
    } halves[] = {{&cut.front, -1}, {&cut.back, 1}};
    for (const auto& [half, facing] : halves) {
        const auto cap = CapTriangles(*half, Vector3(0), n);
        ASSERT_FALSE(cap.empty());
        EXPECT_NEAR(Area(*half, cap), 3.14159f, 0.03f);
        for (size_t t : cap) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = half->indices[t + k];
                EXPECT_TRUE(Near(half->colors[v], kFlesh));
                EXPECT_NEAR(glm::dot(half->normals[v], n), facing, 1e-5f);
            }
            const Vector3& a = half->positions[half->indices[t]];
            const Vector3& b = half->positions[half->indices[t + 1]];
            const Vector3& c = half->positions[half->indices[t + 2]];
            EXPECT_GT(facing * glm::dot(OutwardNormal(a, b, c), n), 0);
        }
    }
}

// Cuts that take the awkward paths: vertices exactly on the plane, a plane
// point outside the section, a plane that misses, a section that is not
// star-shaped and a plane crossing two separate arms.
TEST(MeshCutTest, AwkwardPlanesStillGiveClosedHalvesThatAddUp) {
    const MeshData sphere = UnitSphere(kSkin, 32, 16);  // even rings: a vertex ring on y = 0
    const MeshData banana = MakePropMesh(PropKind::FrenzyBanana);
    const struct {
        const char* name;
        const MeshData* mesh;
        Vector3 point, normal;
        bool frontEmpty, backEmpty;
    } cases[] = {
        {"through a vertex ring", &sphere, {0, 0, 0}, {0, 1, 0}, false, false},
        {"point off the section", &sphere, {0.6f, 5, -3}, {1, 0, 0}, false, false},
        {"tangent-near slice", &sphere, {0, 0.97f, 0}, {0, 1, 0}, false, false},
        {"misses, mesh in front", &sphere, {0, -2, 0}, {0, 1, 0}, false, true},
        {"misses, mesh behind", &sphere, {0, 2, 0}, {0, 1, 0}, true, false},
        {"banana along its bend", &banana, {0, 0, 0}, {0, 0, 1}, false, false},
        {"banana across both arms", &banana, {0, 0.3f, 0}, {0, 1, 0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CutHalves cut = CutMesh(*c.mesh, c.point, c.normal, kFlesh);
        EXPECT_EQ(cut.front.Empty(), c.frontEmpty);
        EXPECT_EQ(cut.back.Empty(), c.backEmpty);
        EXPECT_EQ(UnmatchedEdges(cut.front), 0);
        EXPECT_EQ(UnmatchedEdges(cut.back), 0);
        const float whole = Volume(*c.mesh);
        EXPECT_NEAR(Volume(cut.front) + Volume(cut.back), whole, 2e-3f * whole);
        if (!cut.front.Empty()) {
            EXPECT_GT(Volume(cut.front), 0);
        }
        if (!cut.back.Empty()) {
            EXPECT_GT(Volume(cut.back), 0);
        }
    }
}

TEST(MeshCutTest, CapIsPaintedInBandsFromSkinToCore) {
    const CapLook look{.flesh = kFlesh,
                       .skinEdge = 0.05f,
                       .rind = {1, 1, 1, 1},
                       .rindWidth = 0.1f,
                       .core = {0.4f, 0.2f, 0.1f, 1},
                       .coreSize = 0.2f};
    const CutHalves cut = CutMesh(UnitSphere(kSkin, 48, 24), Vector3(0), Vector3(1, 0, 0), look);
    const MeshData& half = cut.back;
    std::map<std::string, std::pair<float, float>> radiusRange;  // band name -> radii seen
    for (size_t t : CapTriangles(half, Vector3(0), Vector3(1, 0, 0))) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = half.indices[t + k];
            const float r = glm::length(half.positions[v]);
            const Color& c = half.colors[v];
            const char* band = Near(c, kSkin) ? "skin" : Near(c, look.rind) ? "rind" : Near(c, kFlesh) ? "flesh" : Near(c, look.core) ? "core" : "other";
            auto [it, added] = radiusRange.try_emplace(band, r, r);
            it->second.first = std::min(it->second.first, r);
            it->second.second = std::max(it->second.second, r);
        }
    }
    ASSERT_EQ(radiusRange.count("other"), 0u);
    ASSERT_EQ(radiusRange.size(), 4u);
    EXPECT_NEAR(radiusRange["skin"].second, 1.0f, 0.01f);
    EXPECT_NEAR(radiusRange["rind"].first, 0.85f, 0.01f);
    EXPECT_NEAR(radiusRange["core"].first, 0.0f, 1e-5f);
    EXPECT_NEAR(radiusRange["core"].second, 0.2f, 0.01f);
    EXPECT_LT(radiusRange["flesh"].second, radiusRange["rind"].first);
    EXPECT_GT(radiusRange["flesh"].first, radiusRange["core"].second);
}

TEST(MeshCutTest, ThinPartsKeepTheirOwnColourOnTheCut) {
    const Color stalkGreen{0.1f, 0.6f, 0.1f, 1};
    MeshData m = UnitSphere(kSkin, 24, 12);
    const std::vector<Vector3> path{{0, 0.8f, 0}, {0, 1.4f, 0}};
    Append(m, MakeTube(path, 8, [](size_t, float a) { return Vector2(std::cos(a), std::sin(a)) * 0.05f; },
                       [&](const Vector3&, float, float) { return stalkGreen; }, Vector3(0, 0, 1)));
    const CutHalves cut = CutMesh(m, Vector3(0), Vector3(1, 0, 0), CapLook{.flesh = kFlesh, .solidBelow = 0.2f});
    int stalk = 0, flesh = 0;
    for (size_t t : CapTriangles(cut.front, Vector3(0), Vector3(1, 0, 0))) {
        const Vector3 centre = (cut.front.positions[cut.front.indices[t]] + cut.front.positions[cut.front.indices[t + 2]]) * 0.5f;
        const Color& c = cut.front.colors[cut.front.indices[t]];
        if (centre.y > 1.05f) {
            EXPECT_TRUE(Near(c, stalkGreen, 1e-3f));
            ++stalk;
        } else if (centre.y < 0.7f) {
            EXPECT_TRUE(Near(c, kFlesh));
            ++flesh;
        }
    }
    EXPECT_GT(stalk, 0);
    EXPECT_GT(flesh, 0);
}

}  // namespace
}  // namespace content::procedural
