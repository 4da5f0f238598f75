// Sections, each opening with a "// [SECTION] " line: Meshes, Piece sets, Cuts, Textures, Sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/procedural/FruitMeshes.h"
#include "content/procedural/MeshCut.h"
#include "content/procedural/MeshData.h"
#include "content/procedural/Props.h"
#include "content/procedural/Shapes.h"
#include "content/procedural/Sounds.h"
#include "content/procedural/Textures.h"

namespace content::procedural {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of FruitKind and outside the unnamed one below. A failing parameterised case then prints the
// fruit's name.
void PrintTo(FruitKind kind, std::ostream* os) { *os << GetFruitLook(kind).name; }

namespace {

// ---- helpers -------------------------------------------------------------------

using Key = std::tuple<float, float, float>;
// Welding compares coordinates exactly, with no tolerance. Two vertices that should meet at a seam
// must carry identical floats, or the edges on either side count as unmatched. Negative zero is
// folded into zero.
Key KeyOf(const Vector3& p) { return {p.x == 0 ? 0.0f : p.x, p.y == 0 ? 0.0f : p.y, p.z == 0 ? 0.0f : p.z}; }

// Directed edges welded by position that have no partner running the other way.
// Zero means the mesh is closed and consistently wound.
int UnmatchedEdges(const MeshData& m) {
    // Keyed by position and not by index, because a mesh may hold several vertices at one point
    // with different normals or colours, as along the rim of a cut.
    std::map<std::pair<Key, Key>, int> count;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const Key a = KeyOf(m.positions[m.indices[t + k]]);
            const Key b = KeyOf(m.positions[m.indices[t + (k + 1) % 3]]);
            // An edge whose ends share a position has no length, as in a triangle collapsed at a
            // sphere's pole, and needs no partner.
            if (a != b) ++count[{a, b}];
        }
    }
    int unmatched = 0;
    for (const auto& [edge, n] : count) {
        const auto back = count.find({edge.second, edge.first});
        // A direction without a partner adds its full count: a lone triangle gives 3. An edge used
        // twice one way and once back adds 1 from each direction, so 2. An empty mesh gives 0,
        // which the tests of planes that miss rely on.
        unmatched += std::abs(n - (back == count.end() ? 0 : back->second));
    }
    return unmatched;
}

// Radius 1 about the origin: v runs from the pole at y = -1 to the one at y = 1, and u goes round
// the y axis. Being closed and convex with a known size, it lets the cut tests compare against
// exact geometry.
MeshData UnitSphere(Color color, int segments = 32, int rings = 16) {
    return MakeClosedSurface(
        segments, rings,
        [](float u, float v) {
            const float t = 6.2831853f * u, p = 3.14159265f * v;
            return Vector3(std::sin(p) * std::cos(t), -std::cos(p), std::sin(p) * std::sin(t));
        },
        [=](const Vector3&, float, float) { return color; });
}

// Alpha is left out of the comparison, because cut faces use it as a marker; tests that care about
// the marker check alpha separately.
bool Near(const Color& a, const Color& b, float tol = 1e-4f) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}

// Triangles of `m` lying in the plane, i.e. the cap.
std::vector<size_t> CapTriangles(const MeshData& m, Vector3 point, Vector3 normal) {
    // Returns the offset of each triangle's first index, not a triangle number, so callers read
    // corners at t, t + 1 and t + 2. The normal must have unit length for the tolerance to be a
    // distance. Triangles of seeds that rise off the plane are left out.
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
        // Half the length of the cross product of two sides is the triangle's area, whichever way
        // it is wound.
        sum += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    return sum;
}

// Skin and flesh differ by far more than the tolerance of Near, so a vertex's colour tells which
// part of a cut mesh it belongs to.
const Color kSkin{0.8f, 0.1f, 0.1f, 1};
const Color kFlesh{1.0f, 0.9f, 0.6f, 1};

// ---- meshes ------------------------------------------------------------------------

// [SECTION] Meshes
struct NamedMesh {
    std::string name;
    MeshData mesh;
};

// Walks both look tables, so a fruit or prop added to either is checked without touching the test.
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
        // The longest side of the bounding box, whichever axis it lies on; a sphere of radius 1
        // would give 2, inside the 1.5 to 3 allowed.
        const float extent = std::max({b.Size().x, b.Size().y, b.Size().z});
        EXPECT_GT(extent, 1.5f);
        EXPECT_LT(extent, 3.0f);
        EXPECT_LT(glm::length(b.Center()), 0.6f);
        for (size_t i = 0; i < m.VertexCount(); ++i) {
            // An assertion here ends the whole test at the first bad vertex, which avoids
            // thousands of repeated messages but leaves the later meshes unchecked for that run.
            ASSERT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-3f) << "vertex " << i;
            const Color& c = m.colors[i];
            // Alpha must be exactly 1 on an uncut mesh, since another value marks a vertex as
            // lying on a cut face.
            ASSERT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a == 1) << "vertex " << i;
        }
    }
}

TEST(ProceduralMeshTest, FruitLooksAreIndexedByKindAndDistinct) {
    ASSERT_EQ(FruitLooks().size(), static_cast<size_t>(kFruitKindCount));
    for (size_t i = 0; i < FruitLooks().size(); ++i) {
        const FruitLook& a = FruitLooks()[i];
        // Position in the table must equal the enum value for a lookup by kind to be a plain
        // index.
        EXPECT_EQ(static_cast<size_t>(a.kind), i);
        EXPECT_TRUE(Near(a.cap.flesh, a.flesh)) << a.name;
        // Starting at i + 1 compares each pair once and never a look with itself.
        for (size_t j = i + 1; j < FruitLooks().size(); ++j) {
            const FruitLook& b = FruitLooks()[j];
            EXPECT_STRNE(a.name, b.name);
            const float skinGap = std::fabs(a.skin.r - b.skin.r) + std::fabs(a.skin.g - b.skin.g) + std::fabs(a.skin.b - b.skin.b);
            const float fleshGap = std::fabs(a.flesh.r - b.flesh.r) + std::fabs(a.flesh.g - b.flesh.g) + std::fabs(a.flesh.b - b.flesh.b);
            // Skin and flesh differences are added over three channels, so two fruits may share a
            // skin colour if their flesh differs enough. A gap of 0.1 in red skin and 0.15 in
            // green flesh sums to 0.25 and passes.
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
        // The sum of the corner depths is three times the depth of the triangle's middle, which
        // orders triangles just as well without the division.
        const float z = m.positions[m.indices[t]].z + m.positions[m.indices[t + 1]].z + m.positions[m.indices[t + 2]].z;
        if (z < best) best = z, nearest = t;
    }
    const Vector3 &a = m.positions[m.indices[nearest]], &b = m.positions[m.indices[nearest + 1]],
                  &c = m.positions[m.indices[nearest + 2]];
    // Twice the signed area with x right and y up, positive when counter-clockwise. Corners (0,0),
    // (1,0), (0,1) give 1 * 1 - 0 * 0 = 1, and swapping the last two gives -1.
    const float screenArea = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GT(screenArea, 0);
    // Facing the camera means pointing to -z; -0.9 allows a tilt of about 26 degrees. The
    // winding's normal and the stored vertex normal are tested apart, because culling follows the
    // first and lighting the second.
    EXPECT_LT(glm::normalize(OutwardNormal(a, b, c)).z, -0.9f);
    EXPECT_LT(m.normals[m.indices[nearest]].z, -0.9f);
}

TEST(ProceduralMeshTest, TransformMovesNormalsAndKeepsMirroredMeshesOutward) {
    MeshData m = UnitSphere(kSkin, 12, 8);
    const float volume = Volume(m);
    // The scale has determinant -2: the volume doubles, and the mirror turns the winding inside
    // out unless the triangles are reversed as well.
    Transform(m, glm::scale(Matrix4(1), Vector3(-2, 1, 1)));
    EXPECT_NEAR(Volume(m), 2 * volume, 1e-3f);
    EXPECT_EQ(UnmatchedEdges(m), 0);
    // On an ellipsoid centred on the origin, an outward normal makes an acute angle with its own
    // position. A normal that missed the flip would show at the ends: (1, 0, 0) at (-2, 0, 0)
    // gives -2.
    for (size_t i = 0; i < m.VertexCount(); ++i) EXPECT_GT(glm::dot(m.normals[i], m.positions[i]), 0) << i;
}

TEST(ProceduralMeshTest, GenerationIsDeterministic) {
    const MeshData a = MakeFruitMesh(FruitKind::Pineapple), b = MakeFruitMesh(FruitKind::Pineapple);
    // Sizes come first, because the three-iterator std::equal below reads as many elements from b
    // as a holds.
    ASSERT_EQ(a.positions.size(), b.positions.size());
    EXPECT_TRUE(std::equal(a.positions.begin(), a.positions.end(), b.positions.begin()));
    EXPECT_TRUE(std::equal(a.colors.begin(), a.colors.end(), b.colors.begin()));
}

// ---- cutting ------------------------------------------------------------------------

// [SECTION] Piece sets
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
        // With no z part in the normal, the cutting plane contains the view axis, so the player
        // sees the cut edge-on as a line.
        EXPECT_NEAR(n.z, 0.0f, 1e-6f);
        float sum = 0;
        for (size_t h = 0; h < 2; ++h) {
            const MeshData& half = set.halves[h];
            // The first half lies on the side the normal points to and the second on the other;
            // multiplying by this sign makes distances positive on a half's own side.
            const float side = h == 0 ? 1.0f : -1.0f;
            ASSERT_TRUE(IsWellFormed(half));
            EXPECT_EQ(UnmatchedEdges(half), 0);
            const float v = Volume(half);
            // Both halves must hold over a quarter of the fruit, so that no orientation merely
            // shaves off a sliver.
            EXPECT_GT(v, 0.25f * volume);
            sum += v;
            float worst = 0;
            // The furthest a half reaches across the plane, as a negative distance. It starts at 0
            // and stays there for a half that keeps to its own side.
            for (const Vector3& p : half.positions) worst = std::min(worst, side * glm::dot(p, n));
            EXPECT_GT(worst, -kSeedRelief - 1e-4f);  // only seeds may stand proud of the cut
            EXPECT_GT(side * glm::dot(set.centres[h], n), 0.1f);
            // Closed edges alone do not prove a flat face on the cut, so triangles lying in the
            // plane through the origin are asked for as well.
            EXPECT_FALSE(CapTriangles(half, Vector3(0), n).empty());
        }
        EXPECT_NEAR(sum, volume, 1e-3f * volume);
    }
}

// The last argument turns each fruit's name into the test's suffix. GoogleTest requires these
// suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllFruit, FruitPieceSetTest,
                         testing::Values(FruitKind::Apple, FruitKind::Orange, FruitKind::Lemon, FruitKind::Watermelon,
                                         FruitKind::Peach, FruitKind::Kiwi, FruitKind::Coconut, FruitKind::Pineapple),
                         [](const auto& info) { return std::string(GetFruitLook(info.param).name); });

// A cut coconut shows its brown shell round a face of white meat, not a grey centre.
TEST(FruitPieceSetTest, CutCoconutIsWhiteInside) {
    const auto sets = MakeFruitPieceSets(FruitKind::Coconut);
    for (int o = 0; o < kCutOrientationCount; ++o) {
        const FruitPieces& set = sets[static_cast<size_t>(o)];
        const MeshData& half = set.halves[0];
        const auto cap = CapTriangles(half, Vector3(0), set.planeNormal);
        ASSERT_FALSE(cap.empty()) << o;
        std::vector<size_t> white;
        for (size_t t : cap) {
            // The smallest channel has to pass at all three corners, so brown shell and triangles
            // blending from shell to meat do not count as white.
            bool bright = true;
            for (int k = 0; k < 3; ++k) {
                const Color& c = half.colors[half.indices[t + k]];
                bright &= std::min({c.r, c.g, c.b}) > 0.9f;
            }
            if (bright) white.push_back(t);
        }
        // Comparing areas and not triangle counts keeps the result independent of how finely each
        // band of the cap is divided.
        EXPECT_GT(Area(half, white), 0.6f * Area(half, cap)) << "orientation " << o;
    }
}

// [SECTION] Cuts
TEST(MeshCutTest, OrientationsCutAlongTheStroke) {
    // sqrt(0.5) gives the diagonal strokes unit length, so the same tolerance suits all four
    // cases.
    const float h = std::sqrt(0.5f);
    const struct {
        int orientation;
        Vector3 stroke;
    } cases[] = {{0, {0, 1, 0}}, {1, {1, 0, 0}}, {2, {h, h, 0}}, {3, {h, -h, 0}}};
    for (const auto& c : cases) {
        const Vector3 n = CutPlaneNormal(c.orientation);
        // A normal at right angles to both the stroke and the view axis fixes the plane, but not
        // which of its two sides is called front.
        EXPECT_NEAR(glm::dot(n, c.stroke), 0, 1e-6f) << c.orientation;
        EXPECT_NEAR(glm::dot(n, Vector3(0, 0, 1)), 0, 1e-6f) << c.orientation;
    }
    // These settle the sign for two orientations. As the first half of a piece set lies on the
    // normal's side, it is the right-hand piece for orientation 0 and the upper one for
    // orientation 1.
    EXPECT_GT(CutPlaneNormal(0).x, 0);
    EXPECT_GT(CutPlaneNormal(1).y, 0);
}

TEST(MeshCutTest, CapOfASphereIsAFleshColouredDiscFacingAwayFromItsHalf) {
    const MeshData sphere = UnitSphere(kSkin, 48, 24);
    // Tilted against all three axes, so the plane does not run along the sphere's rings or
    // segments and has to cut through triangles.
    const Vector3 n = glm::normalize(Vector3(0.3f, 1, 0.2f));
    const CutHalves cut = CutMesh(sphere, Vector3(0), n, kFlesh);
    const struct {
        const MeshData* half;
        float facing;
    } halves[] = {{&cut.front, -1}, {&cut.back, 1}};
    // The front half lies on the normal's side, so its cap looks back against the normal (-1); the
    // cap of the back half looks along it (1).
    for (const auto& [half, facing] : halves) {
        const auto cap = CapTriangles(*half, Vector3(0), n);
        ASSERT_FALSE(cap.empty());
        // The section is nearly a unit circle, whose area is pi. Its outline is a polygon and
        // falls a little short: a regular 48-gon inscribed in that circle has area 24 * sin(7.5
        // degrees), about 3.133.
        EXPECT_NEAR(Area(*half, cap), 3.14159f, 0.03f);
        for (size_t t : cap) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = half->indices[t + k];
                EXPECT_TRUE(Near(half->colors[v], kFlesh));
                EXPECT_EQ(half->colors[v].a, kCutFaceAlpha) << "the renderer lights the cut as flesh";
                EXPECT_NEAR(glm::dot(half->normals[v], n), facing, 1e-5f);
            }
            const Vector3& a = half->positions[half->indices[t]];
            const Vector3& b = half->positions[half->indices[t + 1]];
            const Vector3& c = half->positions[half->indices[t + 2]];
            // Checks the winding against the same direction as the stored normals above; a cap
            // could have right normals and still be culled by the renderer.
            EXPECT_GT(facing * glm::dot(OutwardNormal(a, b, c), n), 0);
        }
        // Vertices that no cap triangle uses must keep alpha 1, so the marker for cut flesh does
        // not spread over the skin.
        std::set<uint32_t> capVertices;
        for (size_t t : cap) capVertices.insert({half->indices[t], half->indices[t + 1], half->indices[t + 2]});
        for (uint32_t v = 0; v < half->colors.size(); ++v) {
            if (!capVertices.count(v)) {
                ASSERT_EQ(half->colors[v].a, 1) << "the skin stays plainly lit";
            }
        }
    }
}

// Cuts that take the awkward paths: vertices exactly on the plane, a plane
// point outside the section, a plane that misses, a section that is not
// star-shaped and a plane crossing two separate arms.
TEST(MeshCutTest, AwkwardPlanesStillGiveClosedHalvesThatAddUp) {
    const MeshData sphere = UnitSphere(kSkin, 32, 16);  // even rings: a vertex ring on y = 0
    const MeshData banana = MakePropMesh(PropKind::FrenzyBanana);
    // The flags state which half has to come out empty. For the second case the plane is x = 0.6,
    // a circle of radius 0.8 on the sphere, while the given point lies far outside it, so a cap
    // cannot be fanned from that point.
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
        // The tolerance is relative and cannot see a lost sliver: the slice above y = 0.97 holds
        // about 0.003, while 0.002 of the sphere's 4.19 is about 0.008. The emptiness and
        // positive-volume checks cover that case.
        EXPECT_NEAR(Volume(cut.front) + Volume(cut.back), whole, 2e-3f * whole);
        // A half on the far side of a missed plane is rightly empty and has no volume to ask for.
        if (!cut.front.Empty()) {
            EXPECT_GT(Volume(cut.front), 0);
        }
        if (!cut.back.Empty()) {
            EXPECT_GT(Volume(cut.back), 0);
        }
    }
}

TEST(MeshCutTest, CapIsPaintedInBandsFromSkinToCore) {
    // On a section of radius 1 these widths put the outer edge at 0.95 to 1, the rind at 0.85 to
    // 0.95 and the core within 0.2, with flesh between core and rind. The expectations below
    // follow from these numbers.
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
            // The plane passes through the origin, so the distance from the origin is the radius
            // within the disc.
            const float r = glm::length(half.positions[v]);
            const Color& c = half.colors[v];
            // A vertex with a blended colour falls into "other", which must stay empty: the bands
            // have to be painted in pure colours.
            const char* band = Near(c, kSkin) ? "skin" : Near(c, look.rind) ? "rind" : Near(c, kFlesh) ? "flesh" : Near(c, look.core) ? "core" : "other";
            // The first vertex of a band sets both ends of its range to r; later ones leave the
            // entry in place and only widen it.
            auto [it, added] = radiusRange.try_emplace(band, r, r);
            it->second.first = std::min(it->second.first, r);
            it->second.second = std::max(it->second.second, r);
        }
    }
    // These have to stop the test before the lookups below, because operator[] on a map would
    // quietly insert a missing band with the range 0 to 0.
    ASSERT_EQ(radiusRange.count("other"), 0u);
    ASSERT_EQ(radiusRange.size(), 4u);
    EXPECT_NEAR(radiusRange["skin"].second, 1.0f, 0.01f);
    EXPECT_NEAR(radiusRange["rind"].first, 0.85f, 0.01f);
    EXPECT_NEAR(radiusRange["core"].first, 0.0f, 1e-5f);
    EXPECT_NEAR(radiusRange["core"].second, 0.2f, 0.01f);
    // Strict comparisons: the flesh vertices must lie wholly between core and rind, without
    // sharing a radius with either.
    EXPECT_LT(radiusRange["flesh"].second, radiusRange["rind"].first);
    EXPECT_GT(radiusRange["flesh"].first, radiusRange["core"].second);
}

TEST(MeshCutTest, SeedsSitInTheirRingAndStandJustProudOfTheCut) {
    const Color pip{0.1f, 0.05f, 0.0f, 1};
    const CapLook look{.flesh = kFlesh, .seed = pip, .seedCount = 6, .seedRing = 0.5f, .seedSize = {0.08f, 0.04f}};
    const Vector3 n(0, 1, 0);
    const CutHalves cut = CutMesh(UnitSphere(kSkin, 48, 24), Vector3(0), n, look);
    const struct {
        const MeshData* half;
        float out;  // the side of the plane the cap faces
    } halves[] = {{&cut.front, -1}, {&cut.back, 1}};
    for (const auto& [half, out] : halves) {
        int seedVertices = 0;
        // Goes through all vertices by colour and not through CapTriangles, which would miss the
        // parts of a seed that stand off the plane.
        for (size_t i = 0; i < half->VertexCount(); ++i) {
            if (!Near(half->colors[i], pip)) continue;
            ++seedVertices;
            const Vector3& p = half->positions[i];
            EXPECT_NEAR(std::hypot(p.x, p.z), 0.5f, 0.03f + 0.04f + 1e-3f);  // ring jitter and half a seed
            // Multiplied by the facing, p.y becomes the height above the cut face for both halves:
            // at most the seed relief above it and at most 0.05 below.
            EXPECT_LE(out * p.y, kSeedRelief + 1e-5f);
            EXPECT_GE(out * p.y, -0.05f);
        }
        // Six seeds with more than 8 vertices each on average, so the colour search has found
        // solid seeds and not a few stray points.
        EXPECT_GT(seedVertices, 6 * 8);
        EXPECT_EQ(UnmatchedEdges(*half), 0);
    }
}

TEST(MeshCutTest, ThinPartsKeepTheirOwnColourOnTheCut) {
    const Color stalkGreen{0.1f, 0.6f, 0.1f, 1};
    MeshData m = UnitSphere(kSkin, 24, 12);
    // The stalk starts inside the sphere, at 0.8, and ends above it, at 1.4. With a radius of 0.05
    // it is 0.1 across, under the solidBelow of 0.2, whereas the sphere's section is 2 across.
    const std::vector<Vector3> path{{0, 0.8f, 0}, {0, 1.4f, 0}};
    Append(m, MakeTube(path, 8, [](size_t, float a) { return Vector2(std::cos(a), std::sin(a)) * 0.05f; },
                       [&](const Vector3&, float, float) { return stalkGreen; }, Vector3(0, 0, 1)));
    const CutHalves cut = CutMesh(m, Vector3(0), Vector3(1, 0, 0), CapLook{.flesh = kFlesh, .solidBelow = 0.2f});
    int stalk = 0, flesh = 0;
    for (size_t t : CapTriangles(cut.front, Vector3(0), Vector3(1, 0, 0))) {
        // The midpoint of two corners is enough here, as it only serves to tell the height of the
        // triangle.
        const Vector3 centre = (cut.front.positions[cut.front.indices[t]] + cut.front.positions[cut.front.indices[t + 2]]) * 0.5f;
        const Color& c = cut.front.colors[cut.front.indices[t]];
        // Above 1.05 there is only stalk, since the sphere ends at 1, and below 0.7 only sphere,
        // since the stalk starts at 0.8. Between them the two overlap, and triangles there are not
        // judged.
        if (centre.y > 1.05f) {
            EXPECT_TRUE(Near(c, stalkGreen, 1e-3f));
            ++stalk;
        } else if (centre.y < 0.7f) {
            EXPECT_TRUE(Near(c, kFlesh));
            ++flesh;
        }
    }
    // Without these counts the test would pass if no triangle had reached either branch.
    EXPECT_GT(stalk, 0);
    EXPECT_GT(flesh, 0);
}


// ---- textures ---------------------------------------------------------------------

enum class Alpha { Opaque, Sprite };

// [SECTION] Textures
struct TextureCase {
    const char* name;
    int width, height;
    Alpha alpha;
    bool white;  // tinted at run time: every visible pixel is grey to white
};

const TextureCase kTextureCases[] = {
    {"bg_wood", 512, 512, Alpha::Opaque, false},      {"bg_stone", 512, 512, Alpha::Opaque, false},
    {"bg_bamboo", 512, 512, Alpha::Opaque, false},    {"black_bg", 4, 4, Alpha::Opaque, false},
    {"splatter_0", 128, 128, Alpha::Sprite, true},    {"splatter_1", 128, 128, Alpha::Sprite, true},
    {"splatter_2", 128, 128, Alpha::Sprite, true},    {"particle", 32, 32, Alpha::Sprite, true},
    {"spark", 64, 64, Alpha::Sprite, true},           {"blade_trail", 128, 32, Alpha::Sprite, false},
    {"life_x_blue", 64, 64, Alpha::Sprite, false},    {"life_x_red", 64, 64, Alpha::Sprite, false},
    {"score_icon", 64, 64, Alpha::Sprite, false},     {"button_base", 128, 64, Alpha::Sprite, true},
    {"button_round", 128, 128, Alpha::Sprite, true},
};

ImageData MakeTexture(const char* name) {
    for (const TextureEntry& e : TextureCatalog())
        if (std::strcmp(e.name, name) == 0) return e.make();
    // Records a failure without stopping; the empty image returned then fails the caller's size
    // assertions before any pixel is read.
    ADD_FAILURE() << "no texture " << name;
    return {};
}

struct Stats {
    float meanR = 0, meanG = 0, meanB = 0, meanLuma = 0, lumaDeviation = 0;
};

Stats StatsOf(const ImageData& img) {
    Stats s;
    const float n = static_cast<float>(img.width * img.height);
    double sum2 = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.Pixel(x, y);
            // The weights add up to 1, so luma runs from 0 for black to 1 for white. Alpha plays
            // no part, and the colour of transparent pixels counts too.
            const float luma = (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.0f;
            s.meanR += p[0] / 255.0f / n;
            s.meanG += p[1] / 255.0f / n;
            s.meanB += p[2] / 255.0f / n;
            s.meanLuma += luma / n;
            sum2 += static_cast<double>(luma) * luma / n;
        }
    }
    // The deviation is the root of the mean square less the square of the mean. For a flat image
    // rounding can push that difference just below 0, hence the clamp before the root.
    s.lumaDeviation = static_cast<float>(std::sqrt(std::max(0.0, sum2 - static_cast<double>(s.meanLuma) * s.meanLuma)));
    return s;
}

TEST(ProceduralTextureTest, EveryTextureHasItsSizeAndAlpha) {
    std::set<std::string> listed;
    for (const TextureEntry& e : TextureCatalog()) EXPECT_TRUE(listed.insert(e.name).second) << "twice: " << e.name;
    // Unique names, equal counts and a successful lookup of each expected name together mean that
    // catalogue and table hold the same set. A new texture therefore needs a row in the table.
    EXPECT_EQ(listed.size(), std::size(kTextureCases));
    for (const TextureCase& expected : kTextureCases) {
        SCOPED_TRACE(expected.name);
        const ImageData img = MakeTexture(expected.name);
        ASSERT_EQ(img.width, expected.width);
        ASSERT_EQ(img.height, expected.height);
        // Four bytes to a pixel; asserted before the loops so that pixel reads stay inside the
        // buffer.
        ASSERT_EQ(img.rgba.size(), static_cast<size_t>(expected.width * expected.height * 4));
        int border = 0, opaqueInside = 0, notWhite = 0;
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.Pixel(x, y);
                const bool onBorder = x == 0 || y == 0 || x == img.width - 1 || y == img.height - 1;
                if (expected.alpha == Alpha::Opaque) {
                    ASSERT_EQ(p[3], 255) << x << "," << y;
                } else if (onBorder && x != 0) {  // the trail starts bright at x = 0 by design
                    // Alpha is summed, and as it cannot be negative, a single faintly visible
                    // border pixel makes the total non-zero.
                    border += p[3];
                }
                if (p[3] > 200) ++opaqueInside;
                // A run-time tint multiplied into a coloured or dark pixel would shift or dull it,
                // so visible pixels need equal channels of at least 150. Fully transparent ones
                // may hold any colour.
                if (expected.white && p[3] > 0 && (p[0] != p[1] || p[1] != p[2] || p[0] < 150)) ++notWhite;
            }
        }
        EXPECT_EQ(border, 0) << "a sprite must fade out before its edge";
        EXPECT_GT(opaqueInside, 0);
        EXPECT_EQ(notWhite, 0);
    }
}

TEST(ProceduralTextureTest, BackgroundsAreCalmDistinctAndDarkEnoughForFruit) {
    std::vector<Stats> all;
    for (int k = 0; k < kBackgroundCount; ++k) {
        const Stats s = StatsOf(MakeBackground(static_cast<BackgroundKind>(k)));
        // The mean keeps a background between dark and medium, and the deviation between flat and
        // busy, so that fruit stands out in front of it.
        EXPECT_GT(s.meanLuma, 0.08f) << k;
        EXPECT_LT(s.meanLuma, 0.40f) << k;
        EXPECT_GT(s.lumaDeviation, 0.02f) << k << " is flat";
        EXPECT_LT(s.lumaDeviation, 0.15f) << k << " is busy";
        all.push_back(s);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            const float gap = std::fabs(all[i].meanR - all[j].meanR) + std::fabs(all[i].meanG - all[j].meanG) +
                              std::fabs(all[i].meanB - all[j].meanB);
            EXPECT_GT(gap, 0.05f) << i << " and " << j << " look alike";
        }
    }
    const ImageData black = MakeBlackBackground();
    // Every fourth byte is alpha and must be opaque; the three before it are colour and must be 0.
    for (size_t i = 0; i < black.rgba.size(); ++i) EXPECT_EQ(black.rgba[i], i % 4 == 3 ? 255 : 0);
}

TEST(ProceduralTextureTest, TrailFadesAlongItsLengthAndIsBrightInTheMiddle) {
    const ImageData trail = MakeBladeTrail();
    const int mid = trail.height / 2;
    // Equal neighbours are allowed, so the trail may hold its brightness for a stretch but never
    // brighten again towards its tail.
    for (int x = 1; x < trail.width; ++x) EXPECT_LE(trail.Pixel(x, mid)[3], trail.Pixel(x - 1, mid)[3]) << x;
    EXPECT_GT(trail.Pixel(0, mid)[3], 240);
    EXPECT_EQ(trail.Pixel(trail.width - 1, mid)[3], 0);
    // Compares the middle row with one near the edge, 8 pixels in, where the trail is still
    // strong.
    EXPECT_GT(trail.Pixel(8, mid)[3], 2 * trail.Pixel(8, 2)[3]);
    EXPECT_GE(trail.Pixel(8, mid)[0], 250);
}

TEST(ProceduralTextureTest, LifeMarkersAreBlueAndRedAndSplattersDiffer) {
    const Stats blue = StatsOf(MakeLifeMarker(LifeMarkerColor::Blue));
    const Stats red = StatsOf(MakeLifeMarker(LifeMarkerColor::Red));
    EXPECT_GT(blue.meanB, 1.5f * blue.meanR);
    EXPECT_GT(red.meanR, 1.5f * red.meanB);
    // The index picks the shape, and asking twice for the same index must give the same bytes.
    const ImageData a = MakeSplatter(0), b = MakeSplatter(1), again = MakeSplatter(0);
    EXPECT_NE(a.rgba, b.rgba);
    EXPECT_EQ(a.rgba, again.rgba);
}

// ---- sounds -----------------------------------------------------------------------

// [SECTION] Sounds
struct SoundCase {
    const char* name;
    float minSeconds, maxSeconds;
};

const SoundCase kSoundCases[] = {
    {"whoosh_0", 0.2f, 0.5f},     {"whoosh_1", 0.2f, 0.5f},       {"whoosh_2", 0.2f, 0.5f}, {"whoosh_3", 0.2f, 0.5f},
    {"splat_0", 0.3f, 0.6f},      {"splat_1", 0.3f, 0.6f},        {"splat_2", 0.3f, 0.6f},  {"bomb_impact", 1.0f, 2.5f},
    {"bomb_explosion", 1.5f, 3.0f}, {"fail", 0.3f, 0.8f},         {"click", 0.01f, 0.08f},  {"slow_motion", 0.8f, 2.0f},
    {"fuse_hiss", 0.5f, 2.0f},    {"logo_jingle", 1.2f, 2.0f},    {"music_menu", 8.0f, 16.0f}, {"music_round", 8.0f, 16.0f},
};

SampleBuffer MakeSound(const char* name) {
    for (const SoundEntry& e : SoundCatalog())
        if (std::strcmp(e.name, name) == 0) return e.make();
    ADD_FAILURE() << "no sound " << name;
    return {};
}

int Step(const SampleBuffer& b, size_t i) {  // from sample i to the next, wrapping at the end
    // The samples are widened to int before subtracting, so even a jump across the full 16-bit
    // range does not overflow. For the last sample the modulo leads back to the first, which is
    // the seam of a loop.
    return std::abs(b.samples[(i + 1) % b.samples.size()] - b.samples[i]);
}

// Energy share below 250 Hz and above 3 kHz, by one-pole splits: enough to
// tell a boom from a hiss.
std::pair<float, float> LowAndHighShare(const SampleBuffer& b) {
    // The smoothing factor of a one-pole filter is 1 - exp(-2 * pi * cutoff / rate): about 0.035
    // for 250 Hz and 0.35 for 3 kHz at 44100 samples a second.
    const float aLow = 1 - std::exp(-2 * 3.14159f * 250 / 44100), aHigh = 1 - std::exp(-2 * 3.14159f * 3000 / 44100);
    float low = 0, mid = 0;
    double eLow = 0, eHigh = 0, eAll = 0;
    for (int16_t s : b.samples) {
        const float x = s / 32768.0f;
        low += aLow * (x - low);
        // This filter follows everything below about 3 kHz, and what it fails to follow, x - mid,
        // is the high part. The range between the two cutoffs enters only the total, so the shares
        // need not add up to 1. The buffer must not be silent, as the total is the divisor.
        mid += aHigh * (x - mid);
        eLow += low * low;
        eHigh += (x - mid) * (x - mid);
        eAll += x * x;
    }
    return {static_cast<float>(eLow / eAll), static_cast<float>(eHigh / eAll)};
}

float CrossingsPerSecond(const SampleBuffer& b, size_t from, size_t to) {
    int n = 0;
    // Zero counts as positive. A steady tone changes sign twice a cycle, so 440 Hz gives about
    // 880; comparing two stretches of one sound needs no halving.
    for (size_t i = from + 1; i < to; ++i) n += (b.samples[i - 1] < 0) != (b.samples[i] < 0);
    return static_cast<float>(n) * 44100.0f / static_cast<float>(to - from);
}

// The result is in raw sample units, so callers compare ratios. The range must not be empty, since
// its length is the divisor.
float Rms(const SampleBuffer& b, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(b.samples[i]) * b.samples[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

TEST(ProceduralSoundTest, EverySoundFitsInSixteenBitsAndStartsEndsOrLoopsWithoutAClick) {
    std::set<std::string> listed;
    for (const SoundEntry& e : SoundCatalog()) EXPECT_TRUE(listed.insert(e.name).second) << "twice: " << e.name;
    EXPECT_EQ(listed.size(), std::size(kSoundCases));
    for (const SoundCase& expected : kSoundCases) {
        SCOPED_TRACE(expected.name);
        // The entry itself is needed and not just its samples, because its declared length and
        // loop flag are checked against them.
        const SoundEntry* entry = nullptr;
        for (const SoundEntry& e : SoundCatalog())
            if (std::strcmp(e.name, expected.name) == 0) entry = &e;
        ASSERT_NE(entry, nullptr);
        const SampleBuffer b = entry->make();
        EXPECT_EQ(b.sampleRate, 44100);
        EXPECT_EQ(b.samples.size(), entry->sampleCount) << "a length-only clip would last another time";
        EXPECT_GE(b.Seconds(), expected.minSeconds);
        EXPECT_LE(b.Seconds(), expected.maxSeconds);
        int peak = 0;
        for (int16_t s : b.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // In sample units the peak must lie above 9830 and below 31128, that is between 30 and 95
        // percent of full scale.
        EXPECT_GT(peak, 32767 * 3 / 10) << "too quiet";
        EXPECT_LT(peak, 32767 * 95 / 100) << "no headroom: it clips";
        const size_t n = b.samples.size();
        if (!entry->loops) {
            // 330 is about 1 percent of full scale, a jump from silence too small to hear as a
            // click.
            EXPECT_LT(std::abs(b.samples.front()), 330);
            EXPECT_LT(std::abs(b.samples.back()), 330);
            continue;
        }
        // A seamless loop steps from its end to its start like anywhere nearby.
        int nearby = 0;
        // Takes the largest step among the last 200 samples and, below, the first 200. It stops
        // before n - 1, whose step is the seam itself and must not set its own limit.
        for (size_t i = n - 200; i < n - 1; ++i) nearby = std::max(nearby, Step(b, i));
        for (size_t i = 0; i < 200; ++i) nearby = std::max(nearby, Step(b, i));
        // The seam may exceed its surroundings by 16 units at most, a tiny part of the 16-bit
        // range.
        EXPECT_LE(Step(b, n - 1), nearby + 16);
    }
}

TEST(ProceduralSoundTest, EffectsSoundLikeWhatTheyAre) {
    const auto boom = LowAndHighShare(MakeBombImpact());
    EXPECT_GT(boom.first, 0.7f);
    const auto fuse = LowAndHighShare(MakeFuseHiss());
    EXPECT_GT(fuse.second, 0.5f);
    EXPECT_LT(fuse.first, 0.05f);
    for (int v = 0; v < kWhooshVariants; ++v) {
        const SampleBuffer w = MakeWhoosh(v);
        EXPECT_LT(LowAndHighShare(w).first, 0.15f) << v;
        const size_t q = w.samples.size() / 4;
        // The middle half must be over twice as loud as the first quarter, which a sound starting
        // at full strength would fail.
        EXPECT_GT(Rms(w, q, 3 * q), 2 * Rms(w, 0, q)) << v << ": a whoosh swells";
    }
    for (int v = 0; v < kSplatVariants; ++v) {
        const SampleBuffer s = MakeSplat(v);
        const size_t q = s.samples.size() / 4;
        // The reverse shape of a whoosh: the first quarter has to be over four times as loud as
        // the last.
        EXPECT_GT(Rms(s, 0, q), 4 * Rms(s, 3 * q, 4 * q)) << v << ": a splat hits at once";
    }
    for (const SampleBuffer& falling : {MakeSlowMotion(), MakeFail()}) {
        const size_t third = falling.samples.size() / 3;
        // Fewer sign changes in the last third than in the first mean that the pitch drops; the
        // factor of 1.5 asks for a clear fall.
        EXPECT_GT(CrossingsPerSecond(falling, 0, third), 1.5f * CrossingsPerSecond(falling, 2 * third, 3 * third));
    }
    EXPECT_NE(MakeWhoosh(0).samples, MakeWhoosh(1).samples);
    EXPECT_EQ(MakeSplat(2).samples, MakeSplat(2).samples);
}

TEST(ProceduralSoundTest, MusicPlaysThroughTheWholeLoop) {
    for (const char* name : {"music_menu", "music_round"}) {
        SCOPED_TRACE(name);
        const SampleBuffer m = MakeSound(name);
        const float overall = Rms(m, 0, m.samples.size());
        const size_t second = 44100;
        // Windows of one second start every half second, so an 8-second loop is tested in 15
        // overlapping places. A lull that falls on the border of one window lies inside the next,
        // and none may drop to half the overall loudness.
        for (size_t at = 0; at + second <= m.samples.size(); at += second / 2) EXPECT_GT(Rms(m, at, at + second), 0.5f * overall) << at;
    }
}

}  // namespace
}  // namespace content::procedural
