#include "content/procedural/MeshCut.h"
// Sections, each opening with a "// [SECTION] " line: Clipping, Ear clipping, Caps, Assembly, Interface.

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

#include "content/procedural/Noise.h"
#include "content/procedural/Shapes.h"

namespace content::procedural {

namespace {

// [SECTION] Clipping

float Cross2(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

struct CutPoint {
    Vector3 position;
    Vector3 normal;
    Color color;
    Vector2 uv;
    int32_t inHalf[2] = {-1, -1};  // its vertex index in each half, once emitted
};

// A polygon corner while clipping: either a source vertex or a cut point.
struct Corner {
    bool isCut;
    uint32_t index;
};

struct Half {
    MeshData mesh;
    std::vector<int32_t> fromSource;
    int side;  // 0 front, 1 back: which CutPoint::inHalf slot is ours
};

struct BoundaryPoint {
    Vector3 position;
    Color color;
};

class Cutter {
public:
    Cutter(const MeshData& src, Vector3 point, Vector3 normal) : m_src(src) {
        const Bounds b = ComputeBounds(src);
        // Vertices this close to the plane count as on it, which keeps slivers out.
        const float eps = 1e-5f * std::max(1.0f, glm::length(b.Size()));
        m_distance.resize(src.positions.size());
        m_front.resize(src.positions.size());
        for (size_t i = 0; i < src.positions.size(); ++i) {
            float d = glm::dot(src.positions[i] - point, normal);
            if (std::fabs(d) < eps) d = 0;
            m_distance[i] = d;
            m_front[i] = d >= 0;
        }
        // A bit over half of the source per half, plus room for the cap and its
        // seeds, so the arrays do not regrow (fresh pages are slow to touch).
        const size_t vertices = src.positions.size() * 6 / 10 + 3000, indices = src.indices.size() * 6 / 10 + 6000;
        for (int side = 0; side < 2; ++side) {
            Half& h = m_halves[side];
            h.side = side;
            h.fromSource.assign(src.positions.size(), -1);
            h.mesh.positions.reserve(vertices);
            h.mesh.normals.reserve(vertices);
            h.mesh.colors.reserve(vertices);
            h.mesh.uvs.reserve(vertices);
            h.mesh.indices.reserve(indices);
        }
    }

    void ClipTriangles() {
        for (size_t t = 0; t + 2 < m_src.indices.size(); t += 3) {
            const uint32_t tri[3] = {m_src.indices[t], m_src.indices[t + 1], m_src.indices[t + 2]};
            if (m_front[tri[0]] == m_front[tri[1]] && m_front[tri[1]] == m_front[tri[2]]) {
                Half& h = m_halves[m_front[tri[0]] ? 0 : 1];
                for (uint32_t v : tri) h.mesh.indices.push_back(Map(h, {false, v}));
                continue;
            }
            Corner poly[2][4];
            int count[2] = {0, 0};
            Corner entry{}, exit{};
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = tri[k], b = tri[(k + 1) % 3];
                const int side = m_front[a] ? 0 : 1;
                poly[side][count[side]++] = {false, a};
                if (m_front[a] != m_front[b]) {
                    const Corner cut{true, CutPointOnEdge(a, b)};
                    poly[0][count[0]++] = cut;
                    poly[1][count[1]++] = cut;
                    (m_front[a] ? exit : entry) = cut;
                }
            }
            for (int side = 0; side < 2; ++side) {
                for (int k = 1; k + 1 < count[side]; ++k) EmitClipped(m_halves[side], poly[side][0], poly[side][k], poly[side][k + 1]);
            }
            // Walking each triangle the same way round makes one triangle's exit the
            // next one's entry, so the segments chain into loops.
            const Vector3& from = m_cuts[entry.index].position;
            const Vector3& to = m_cuts[exit.index].position;
            if (from != to) m_segments.push_back({entry.index, exit.index});
        }
    }

    std::vector<std::vector<BoundaryPoint>> Loops() const {
        std::unordered_map<Vector3, std::vector<size_t>, PositionHash> outgoing;
        for (size_t s = 0; s < m_segments.size(); ++s) outgoing[m_cuts[m_segments[s].from].position].push_back(s);
        std::vector<char> used(m_segments.size(), 0);
        std::vector<std::vector<BoundaryPoint>> loops;
        for (size_t s = 0; s < m_segments.size(); ++s) {
            if (used[s]) continue;
            std::vector<BoundaryPoint> loop;
            const Vector3 start = m_cuts[m_segments[s].from].position;
            size_t cur = s;
            bool closed = false;
            while (true) {
                used[cur] = 1;
                const CutPoint& p = m_cuts[m_segments[cur].from];
                loop.push_back({p.position, p.color});
                const Vector3 next = m_cuts[m_segments[cur].to].position;
                if (next == start) {
                    closed = true;
                    break;
                }
                const auto it = outgoing.find(next);
                if (it == outgoing.end()) break;
                const auto unused = std::find_if(it->second.begin(), it->second.end(), [&](size_t k) { return !used[k]; });
                if (unused == it->second.end()) break;
                cur = *unused;
            }
            // An open chain means the mesh had a hole there; it cannot be capped.
            if (closed && loop.size() >= 3) loops.push_back(std::move(loop));
        }
        return loops;
    }

    Half& FrontHalf() { return m_halves[0]; }
    Half& BackHalf() { return m_halves[1]; }

private:
    struct Segment {
        uint32_t from, to;
    };

    uint32_t CutPointOnEdge(uint32_t a, uint32_t b) {
        const uint64_t key = (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
        const auto found = m_edgeCuts.find(key);
        if (found != m_edgeCuts.end()) return found->second;

        // Interpolate from the lexicographically smaller end, so a seam copy of this
        // edge (other indices, same positions) lands on exactly the same point.
        const Vector3& pa = m_src.positions[a];
        const Vector3& pb = m_src.positions[b];
        const bool aFirst = std::tie(pa.x, pa.y, pa.z) < std::tie(pb.x, pb.y, pb.z);
        const uint32_t lo = aFirst ? a : b, hi = aFirst ? b : a;
        const float dLo = m_distance[lo], dHi = m_distance[hi];
        CutPoint p;
        if (dLo == 0 || dHi == 0) {
            const uint32_t on = dLo == 0 ? lo : hi;
            p = {m_src.positions[on], m_src.normals[on], m_src.colors[on], m_src.uvs[on], {-1, -1}};
        } else {
            const float t = dLo / (dLo - dHi);
            p.position = m_src.positions[lo] + (m_src.positions[hi] - m_src.positions[lo]) * t;
            const Vector3 n = glm::mix(m_src.normals[lo], m_src.normals[hi], t);
            p.normal = glm::length(n) > 1e-12f ? glm::normalize(n) : m_src.normals[lo];
            const Color& cl = m_src.colors[lo];
            const Color& ch = m_src.colors[hi];
            p.color = {cl.r + (ch.r - cl.r) * t, cl.g + (ch.g - cl.g) * t, cl.b + (ch.b - cl.b) * t, cl.a + (ch.a - cl.a) * t};
            p.uv = glm::mix(m_src.uvs[lo], m_src.uvs[hi], t);
        }
        m_cuts.push_back(p);
        const auto index = static_cast<uint32_t>(m_cuts.size() - 1);
        m_edgeCuts.emplace(key, index);
        return index;
    }

    const Vector3& PositionOf(Corner c) const { return c.isCut ? m_cuts[c.index].position : m_src.positions[c.index]; }

    uint32_t Map(Half& h, Corner c) {
        int32_t& slot = c.isCut ? m_cuts[c.index].inHalf[h.side] : h.fromSource[c.index];
        if (slot >= 0) return static_cast<uint32_t>(slot);
        MeshData& m = h.mesh;
        if (c.isCut) {
            const CutPoint& p = m_cuts[c.index];
            m.positions.push_back(p.position);
            m.normals.push_back(p.normal);
            m.colors.push_back(p.color);
            m.uvs.push_back(p.uv);
        } else {
            m.positions.push_back(m_src.positions[c.index]);
            m.normals.push_back(m_src.normals[c.index]);
            m.colors.push_back(m_src.colors[c.index]);
            m.uvs.push_back(m_src.uvs[c.index]);
        }
        slot = static_cast<int32_t>(m.positions.size() - 1);
        return static_cast<uint32_t>(slot);
    }

    void EmitClipped(Half& h, Corner a, Corner b, Corner c) {
        const Vector3 &pa = PositionOf(a), &pb = PositionOf(b), &pc = PositionOf(c);
        // A corner on the plane turns some clipped pieces into points or lines.
        if (pa == pb || pb == pc || pc == pa) return;
        h.mesh.indices.insert(h.mesh.indices.end(), {Map(h, a), Map(h, b), Map(h, c)});
    }

    const MeshData& m_src;
    std::vector<float> m_distance;
    std::vector<char> m_front;
    std::vector<CutPoint> m_cuts;
    std::unordered_map<uint64_t, uint32_t> m_edgeCuts;
    std::vector<Segment> m_segments;
    Half m_halves[2];
};

// [SECTION] Ear clipping

// Ear clipping for the rare cross-section that no fan covers; q is counter-clockwise.
std::vector<uint32_t> EarClip(const std::vector<Vector2>& q) {
    std::vector<uint32_t> out;
    std::vector<uint32_t> ring(q.size());
    for (uint32_t i = 0; i < q.size(); ++i) ring[i] = i;
    auto inside = [&](const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
        return Cross2(b - a, p - a) >= 0 && Cross2(c - b, p - b) >= 0 && Cross2(a - c, p - c) >= 0;
    };
    size_t guard = 0;
    while (ring.size() > 3 && guard++ < q.size() * q.size()) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            const uint32_t ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i], ic = ring[(i + 1) % ring.size()];
            const Vector2 &a = q[ia], &b = q[ib], &c = q[ic];
            if (Cross2(b - a, c - b) <= 0) continue;
            bool empty = true;
            for (uint32_t j : ring) {
                if (j == ia || j == ib || j == ic || q[j] == a || q[j] == b || q[j] == c) continue;
                if (inside(q[j], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // self-touching leftovers: give up on them rather than spin
    }
    if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

// [SECTION] Caps

struct SeedSpot {
    Vector3 centre;
    Vector3 radial;  // unit, pointing away from the cap's centre
};

struct CapMesh {
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> triangles;  // counter-clockwise about the cut normal
    std::vector<SeedSpot> seeds;
};

// Distance from c along unit d to the polygon's edge (the nearest crossing).
float RadiusAlong(const std::vector<Vector2>& q, Vector2 c, Vector2 d) {
    float best = 0;
    for (size_t k = 0; k < q.size(); ++k) {
        const Vector2 a = q[k] - c, e = q[(k + 1) % q.size()] - q[k];
        const float den = Cross2(d, e);
        if (std::fabs(den) < 1e-12f) continue;
        const float t = Cross2(a, e) / den, u = Cross2(a, d) / den;
        if (t > 0 && u >= 0 && u <= 1 && (best == 0 || t < best)) best = t;
    }
    return best;
}

enum class Band { Edge, Rind, Flesh, Core };

// The cross-section in the cut plane: a basis (e1, e2) with cross(e1, e2) == normal, the
// loop's corners in it, counter-clockwise, and twice the area they enclose.
struct Section {
    Vector3 point, e1, e2;
    std::vector<Vector2> q;
    float twiceArea = 0;

    Vector2 To2d(const Vector3& p) const { return Vector2(glm::dot(p - point, e1), glm::dot(p - point, e2)); }
    Vector3 To3d(Vector2 c) const { return point + e1 * c.x + e2 * c.y; }
};

// Flattens the loop onto the plane, turning it (and the loop with it) counter-clockwise.
// False for a section without area, which gets no cap.
bool Flatten(std::vector<BoundaryPoint>& loop, Vector3 point, Vector3 normal, Section& section) {
    section.point = point;
    section.e1 = glm::normalize(std::fabs(normal.x) < 0.9f ? glm::cross(normal, Vector3(1, 0, 0))
                                                           : glm::cross(normal, Vector3(0, 1, 0)));
    section.e2 = glm::cross(normal, section.e1);
    std::vector<Vector2>& q = section.q;
    q.reserve(loop.size());
    for (const BoundaryPoint& b : loop) q.push_back(section.To2d(b.position));
    float twiceArea = 0;
    for (size_t k = 0; k < q.size(); ++k) twiceArea += Cross2(q[k], q[(k + 1) % q.size()]);
    if (std::fabs(twiceArea) < 1e-12f) return false;
    if (twiceArea < 0) {
        std::reverse(loop.begin(), loop.end());
        std::reverse(q.begin(), q.end());
        twiceArea = -twiceArea;
    }
    section.twiceArea = twiceArea;
    return true;
}

struct FanCentre {
    Vector2 centre;
    bool fan;  // false: no point fans the whole section, so it is ear-clipped
};

// Fan from the cut point when the section is star-shaped about it (true for fruit cut through
// their centre), else from the centroid.
FanCentre ChooseFanCentre(const Section& section) {
    const std::vector<Vector2>& q = section.q;
    const size_t n = q.size();
    Vector2 centroid(0);
    for (size_t k = 0; k < n; ++k) {
        const Vector2 &a = q[k], &b = q[(k + 1) % n];
        centroid += (a + b) * Cross2(a, b);
    }
    centroid /= 3.0f * section.twiceArea;
    const float minFanArea = section.twiceArea * 1e-7f;
    auto fansFrom = [&](Vector2 c) {
        for (size_t k = 0; k < n; ++k)
            if (Cross2(q[k] - c, q[(k + 1) % n] - c) <= minFanArea) return false;
        return true;
    };
    if (fansFrom(Vector2(0))) return {Vector2(0), true};
    return {centroid, fansFrom(centroid)};
}

struct EdgeMeasures {
    float maxRadius = 0, perimeter = 0;
    Color averageColor{0, 0, 0, 0};
};

EdgeMeasures MeasureEdge(const std::vector<BoundaryPoint>& loop, const std::vector<Vector2>& q, Vector2 centre) {
    EdgeMeasures m;
    const size_t n = q.size();
    for (size_t k = 0; k < n; ++k) {
        m.maxRadius = std::max(m.maxRadius, glm::length(q[k] - centre));
        m.perimeter += glm::length(q[(k + 1) % n] - q[k]);
        m.averageColor.r += loop[k].color.r / static_cast<float>(n);
        m.averageColor.g += loop[k].color.g / static_cast<float>(n);
        m.averageColor.b += loop[k].color.b / static_cast<float>(n);
        m.averageColor.a += loop[k].color.a / static_cast<float>(n);
    }
    return m;
}

// Rings from the edge (scale 1) inwards, each strictly smaller than the one before.
std::vector<std::pair<float, Band>> CapRings(const CapLook& look, bool solid) {
    std::vector<std::pair<float, Band>> rings;
    auto push = [&](float s, Band band) {
        if (s > 0 && (rings.empty() || s < rings.back().first - 1e-4f)) rings.emplace_back(s, band);
    };
    if (solid) {
        push(1, Band::Flesh);
        return rings;
    }
    const Band inner = look.rindWidth > 0 ? Band::Rind : Band::Flesh;
    constexpr float kBlend = 0.04f;  // soft step between bands, as in real fruit
    float s = 1;
    if (look.skinEdge > 0) {
        push(1, Band::Edge);
        push(1 - 0.6f * look.skinEdge, Band::Edge);
        s -= look.skinEdge;
    }
    push(s, inner);
    if (look.rindWidth > 0) {
        s -= look.rindWidth;
        push(s, Band::Rind);
        push(s - kBlend, Band::Flesh);
    }
    if (look.coreSize > 0) {
        push(look.coreSize + kBlend, Band::Flesh);
        push(look.coreSize, Band::Core);
    }
    return rings;
}

// One or two rings of seeds at a share of the way from the centre to the edge; the draws
// depend only on the section's corner count, so a cut looks the same every time.
void ScatterSeeds(CapMesh& cap, const Section& section, Vector2 centre, const CapLook& look) {
    const Vector3 centre3 = section.To3d(centre);
    Rng rng(static_cast<uint64_t>(section.q.size()) * 7919u + static_cast<uint64_t>(look.seedCount));
    for (const float ring : {look.seedRing, look.seedRing2}) {
        if (ring <= 0) continue;
        const float stagger = ring == look.seedRing ? 0.0f : 0.5f;
        for (int k = 0; k < look.seedCount; ++k) {
            const float a = kTwoPi * (static_cast<float>(k) + stagger + 0.25f * rng.Signed()) / static_cast<float>(look.seedCount);
            const Vector2 d(std::cos(a), std::sin(a));
            const float r = RadiusAlong(section.q, centre, d) * ring * (1.0f + 0.06f * rng.Signed());
            const Vector3 radial = section.e1 * d.x + section.e2 * d.y;
            cap.seeds.push_back({centre3 + radial * r, radial});
        }
    }
}

// Quads between neighbouring rings of n vertices each, then a fan from the centre vertex (the
// one after the rings) to the innermost ring.
void StitchRings(CapMesh& cap, uint32_t ringCount, uint32_t n) {
    for (uint32_t r = 0; r + 1 < ringCount; ++r) {
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t o0 = r * n + k, o1 = r * n + (k + 1) % n;
            const uint32_t i0 = o0 + n, i1 = o1 + n;
            cap.triangles.insert(cap.triangles.end(), {o0, o1, i1, o0, i1, i0});
        }
    }
    const uint32_t centreIndex = ringCount * n;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t base = (ringCount - 1) * n;
        cap.triangles.insert(cap.triangles.end(), {centreIndex, base + k, base + (k + 1) % n});
    }
}

CapMesh BuildCap(std::vector<BoundaryPoint> loop, Vector3 point, Vector3 normal, const CapLook& look) {
    CapMesh cap;
    Section section;
    if (!Flatten(loop, point, normal, section)) return cap;
    const size_t n = section.q.size();
    const auto [centre, fan] = ChooseFanCentre(section);
    const EdgeMeasures edge = MeasureEdge(loop, section.q, centre);

    // Twice the area over the perimeter: the radius of a round section, the width of a strip.
    const bool solid = section.twiceArea / edge.perimeter < look.solidBelow;
    auto colorOf = [&](Band band, size_t k) {
        if (solid) return edge.averageColor;
        switch (band) {
            case Band::Edge: return loop[k].color;
            case Band::Rind: return look.rind;
            case Band::Core: return look.core;
            case Band::Flesh: break;
        }
        return look.flesh;
    };
    const float uvScale = edge.maxRadius > 0 ? 0.5f / edge.maxRadius : 1.0f;
    auto addVertex = [&](const Vector3& p, const Color& c) {
        cap.positions.push_back(p);
        cap.colors.push_back(c);
        cap.uvs.push_back(Vector2(0.5f) + (section.To2d(p) - centre) * uvScale);
    };

    if (!fan) {
        for (size_t k = 0; k < n; ++k) addVertex(loop[k].position, solid ? edge.averageColor : look.flesh);
        cap.triangles = EarClip(section.q);
        return cap;
    }

    const std::vector<std::pair<float, Band>> rings = CapRings(look, solid);
    if (!solid && look.seedCount > 0) ScatterSeeds(cap, section, centre, look);
    const Vector3 centre3 = section.To3d(centre);
    for (const auto& [s, band] : rings) {
        for (size_t k = 0; k < n; ++k) {
            // The outer ring reuses the loop's exact positions, so the cap welds to the skin.
            const Vector3 p = s == 1 ? loop[k].position : centre3 + (loop[k].position - centre3) * s;
            addVertex(p, colorOf(band, k));
        }
    }
    addVertex(centre3, colorOf(look.coreSize > 0 ? Band::Core : Band::Flesh, 0));
    StitchRings(cap, static_cast<uint32_t>(rings.size()), static_cast<uint32_t>(n));
    return cap;
}

// [SECTION] Assembly

void AppendSeeds(MeshData& half, const CapMesh& cap, const CapLook& look, const Vector3& outward) {
    std::vector<Vector2> outline;
    for (int k = 0; k < 8; ++k) {
        const float a = kTwoPi * static_cast<float>(k) / 8.0f;
        // A drop: rounder at the outer end, pointed towards the centre.
        const float x = std::cos(a), taper = x < 0 ? 0.55f : 1.0f;
        outline.emplace_back(0.5f * look.seedSize.x * x, 0.5f * look.seedSize.y * std::sin(a) * taper);
    }
    constexpr float kDepth = 0.02f;  // how far a seed sinks into the flesh
    for (const SeedSpot& spot : cap.seeds) {
        const Vector3 across = glm::cross(outward, spot.radial);
        auto place = [&](Vector2 xy, float h) {
            return spot.centre + spot.radial * xy.x + across * xy.y + outward * (h > 0 ? kSeedRelief : -kDepth);
        };
        Append(half, MakePrism(outline, place, look.seed));
    }
}

void AppendCap(MeshData& half, const CapMesh& cap, const Vector3& outward, bool reverse) {
    const auto base = static_cast<uint32_t>(half.positions.size());
    half.positions.insert(half.positions.end(), cap.positions.begin(), cap.positions.end());
    for (Color c : cap.colors) half.colors.push_back({c.r, c.g, c.b, kCutFaceAlpha});
    half.uvs.insert(half.uvs.end(), cap.uvs.begin(), cap.uvs.end());
    half.normals.insert(half.normals.end(), cap.positions.size(), outward);
    for (size_t i = 0; i + 2 < cap.triangles.size(); i += 3) {
        const uint32_t a = base + cap.triangles[i], b = base + cap.triangles[i + 1], c = base + cap.triangles[i + 2];
        if (reverse) half.indices.insert(half.indices.end(), {a, c, b});
        else half.indices.insert(half.indices.end(), {a, b, c});
    }
}

}  // namespace

// [SECTION] Interface

CutHalves CutMesh(const MeshData& mesh, Vector3 planePoint, Vector3 planeNormal, const CapLook& cap) {
    const Vector3 n = glm::normalize(planeNormal);
    Cutter cutter(mesh, planePoint, n);
    cutter.ClipTriangles();
    CutHalves out;
    out.front = std::move(cutter.FrontHalf().mesh);
    out.back = std::move(cutter.BackHalf().mesh);
    for (auto& loop : cutter.Loops()) {
        const CapMesh capMesh = BuildCap(std::move(loop), planePoint, n, cap);
        // Counter-clockwise about n faces -n (see the winding note in MeshData.h):
        // right for the front half, whose cut faces back along the normal.
        AppendCap(out.front, capMesh, -n, false);
        AppendCap(out.back, capMesh, n, true);
        AppendSeeds(out.front, capMesh, cap, -n);
        AppendSeeds(out.back, capMesh, cap, n);
    }
    return out;
}

CutHalves CutMesh(const MeshData& mesh, Vector3 planePoint, Vector3 planeNormal, Color fleshColor) {
    return CutMesh(mesh, planePoint, planeNormal, CapLook{.flesh = fleshColor});
}

}  // namespace content::procedural
