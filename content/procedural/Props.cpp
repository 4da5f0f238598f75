/*
 * Builds the bomb and banana meshes in code, with fixed colours and noise seeds. A bomb is a unit
 * sphere with a collar, a fuse and raised marks appended as closed meshes that overlap rather than
 * join; a banana is a single bent tube. MakePropMesh picks the builder and makes a new mesh on
 * each call, while a constant table supplies names, accent colours and fuse tips. Table and fuse
 * share one end point, so a spark placed from the table sits on the fuse's end.
 */
#include "content/procedural/Props.h"

#include <array>
#include <cassert>
#include <cmath>
#include <vector>

#include "content/procedural/Noise.h"
#include "content/procedural/Shapes.h"

namespace content::procedural {

namespace {

constexpr Color Rgb(float r, float g, float b) { return {r, g, b, 1}; }

// Control points of a quadratic curve in the plane z = 0. The fuse touches only the first and
// last; the middle one just pulls it, so at t = 0.5 the curve is at (0.095, 1.335, 0).
constexpr Vector3 kFuseStart{0, 1.0f, 0};
constexpr Vector3 kFuseBend{0.02f, 1.42f, 0};
constexpr Vector3 kFuseEnd{0.34f, 1.5f, 0};

// Rows must stand in PropKind order: GetPropLook uses the enum's value as the index and does not
// look at the kind field.
const std::array<PropLook, kPropKindCount> kLooks{{
    {PropKind::MinusTenBomb, "bomb_minus_ten", Rgb(1.0f, 0.25f, 0.12f), kFuseEnd},
    {PropKind::GameOverBomb, "bomb_game_over", Rgb(0.95f, 0.92f, 0.85f), kFuseEnd},
    {PropKind::DoubleScoreBanana, "banana_double_score", Rgb(1.0f, 0.84f, 0.2f), Vector3(0)},
    {PropKind::FrenzyBanana, "banana_frenzy", Rgb(1.0f, 0.38f, 0.1f), Vector3(0)},
    {PropKind::FreezeBanana, "banana_freeze", Rgb(0.55f, 0.85f, 1.0f), Vector3(0)},
}};

// ---- bombs -------------------------------------------------------------------

MeshData MakeBombBody(Color base, uint32_t seed) {
    auto shape = [](float u, float v) {
        const float theta = kTwoPi * u, phi = kPi * v;
        return Vector3(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
    };
    auto paint = [=](const Vector3& p, float, float) {
        return Shade(base, 1.0f + 0.12f * Fbm(p * 3.0f, 2, seed));
    };
    return MakeClosedSurface(48, 32, shape, paint);
}

MeshData MakeCollar(Color metal) {
    // The tube starts inside the sphere, whose surface is at y = 0.97 for radius 0.24, so no gap
    // shows. The last point narrows to 0.2 as a bevel.
    const std::array<Vector3, 3> path{Vector3(0, 0.9f, 0), Vector3(0, 1.0f, 0), Vector3(0, 1.08f, 0)};
    auto section = [](size_t i, float a) { return Vector2(std::cos(a), std::sin(a)) * (i == 2 ? 0.2f : 0.24f); };
    auto paint = [=](const Vector3&, float t, float) { return Shade(metal, 0.8f + 0.4f * t); };
    return MakeTube(path, 20, section, paint, Vector3(0, 0, 1));
}

MeshData MakeFuse() {
    std::array<Vector3, 12> path;
    for (size_t i = 0; i < path.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(path.size() - 1);
        path[i] = (1 - t) * (1 - t) * kFuseStart + 2 * (1 - t) * t * kFuseBend + t * t * kFuseEnd;
    }
    auto section = [](size_t, float a) { return Vector2(std::cos(a), std::sin(a)) * 0.05f; };
    // The stripe phase makes two whole turns around the rope, so the pattern meets itself at the
    // seam.
    auto paint = [](const Vector3&, float t, float around) {
        // Twisted rope: stripes that wind along the fuse; the burning end is charred.
        const float twist = std::sin(kTwoPi * around * 2.0f + t * 48.0f);
        const Color rope = Mix(Rgb(0.80f, 0.66f, 0.40f), Rgb(0.52f, 0.40f, 0.22f), Smoothstep(-0.3f, 0.3f, twist));
        return Mix(rope, Rgb(0.12f, 0.09f, 0.07f), Smoothstep(0.86f, 0.97f, t));
    };
    return MakeTube(path, 8, section, paint, Vector3(0, 0, 1));
}

// Gives an ellipse when the radii differ. The first point is not repeated at the end, because
// MakePrism joins the last corner to the first.
std::vector<Vector2> Circle(Vector2 centre, Vector2 radii, int sides) {
    std::vector<Vector2> out;
    for (int k = 0; k < sides; ++k) {
        const float a = kTwoPi * static_cast<float>(k) / static_cast<float>(sides);
        out.push_back(centre + radii * Vector2(std::cos(a), std::sin(a)));
    }
    return out;
}

std::vector<Vector2> Rect(Vector2 lo, Vector2 hi) { return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}}; }

// A long bar in short pieces: one long flat face would sink into the sphere.
void AddBar(std::vector<std::vector<Vector2>>& pieces, Vector2 centre, float length, float width, float angleDeg) {
    constexpr int kPieces = 6;
    const float a = angleDeg * engine::kDeg2Rad;
    const Vector2 along(std::cos(a), std::sin(a)), across(-along.y, along.x);
    const Vector2 w = across * (width * 0.5f);
    for (int k = 0; k < kPieces; ++k) {
        // The fraction runs from -0.5 to 0.5, which centres the bar. A length of 0.78 gives pieces
        // of 0.13, and each p1 equals the next piece's p0, so neighbours share an edge.
        const Vector2 p0 = centre + along * (length * (static_cast<float>(k) / kPieces - 0.5f));
        const Vector2 p1 = centre + along * (length * (static_cast<float>(k + 1) / kPieces - 0.5f));
        pieces.push_back({p0 - w, p1 - w, p1 + w, p0 + w});
    }
}

// A ring as convex quads, since prisms need convex polygons.
void AddRing(std::vector<std::vector<Vector2>>& pieces, Vector2 centre, Vector2 outer, Vector2 inner, int sides) {
    for (int k = 0; k < sides; ++k) {
        const float a0 = kTwoPi * static_cast<float>(k) / static_cast<float>(sides);
        const float a1 = kTwoPi * static_cast<float>(k + 1) / static_cast<float>(sides);
        const Vector2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        pieces.push_back({centre + inner * d0, centre + outer * d0, centre + outer * d1, centre + inner * d1});
    }
}

// Raised marks on the front (-z) and, mirrored so they read the right way, the back.
void AddMarks(MeshData& bomb, const std::vector<std::vector<Vector2>>& pieces, Color color,
              const std::function<Vector3(Vector2, float)>& placeFront) {
    for (const auto& piece : pieces) {
        Append(bomb, MakePrism(piece, placeFront, color));
        // For a placement symmetric in x, flipping x before it and z after it is half a turn about
        // the y axis. A mark right of centre at x = 0.15 lands near x = -0.15, which is again the
        // same side for a viewer behind the bomb.
        auto back = [&](Vector2 q, float h) {
            const Vector3 p = placeFront(Vector2(-q.x, q.y), h);
            return Vector3(p.x, p.y, -p.z);
        };
        Append(bomb, MakePrism(piece, back, color));
    }
}

MeshData MakeMinusTenBomb() {
    MeshData bomb = MakeBombBody(Rgb(0.15f, 0.16f, 0.20f), 101u);
    Append(bomb, MakeCollar(Rgb(0.62f, 0.50f, 0.24f)));
    Append(bomb, MakeFuse());

    // Red band round the equator: a flat ring hugging the sphere.
    std::vector<Vector3> ring;
    for (int k = 0; k < 64; ++k) {
        const float a = kTwoPi * static_cast<float>(k) / 64.0f;
        ring.emplace_back(std::cos(a), 0, std::sin(a));
    }
    auto bandSection = [](size_t, float a) {
        const float c = std::cos(a), s = std::sin(a);
        // An exponent below 1 squares off the oval: at 45 degrees 0.71 becomes 0.89. The sign is
        // put back afterwards because pow of a negative base with a fractional exponent is NaN.
        const auto soft = [](float x) { return std::copysign(std::pow(std::fabs(x), 0.35f), x); };
        return Vector2(0.035f * soft(c), 0.2f * soft(s));
    };
    auto bandPaint = [](const Vector3& p, float, float) {
        return Shade(Rgb(0.86f, 0.10f, 0.08f), 1.0f + 0.08f * ValueNoise(p.x * 5, p.y * 5, p.z * 5, 102u));
    };
    Append(bomb, MakeTube(ring, 16, bandSection, bandPaint, Vector3(0, 1, 0), true));

    // "-10" in white on the band, bent round it.
    std::vector<std::vector<Vector2>> glyphs;
    glyphs.push_back(Rect({-0.36f, -0.028f}, {-0.19f, 0.028f}));
    glyphs.push_back(Rect({-0.10f, -0.14f}, {-0.04f, 0.14f}));
    // These corners run clockwise, unlike the other glyphs; MakePrism settles the winding of each
    // prism by itself, so the two may mix.
    glyphs.push_back({{-0.10f, 0.14f}, {-0.10f, 0.09f}, {-0.16f, 0.07f}, {-0.16f, 0.10f}});
    AddRing(glyphs, {0.15f, 0}, {0.11f, 0.145f}, {0.055f, 0.09f}, 18);
    // q.x is taken as arc length, so the glyphs keep their width as they wrap. The base at radius
    // 1.025 is sunk in the band, whose face is at 1.035, and the top stands out at 1.055. There x
    // = -0.36 gives a = -0.34 and lands near x = -0.35, z = -0.99.
    auto onBand = [](Vector2 q, float h) {
        const float r = 1.025f + 0.03f * h;
        const float a = q.x / r;
        return Vector3(r * std::sin(a), q.y, -r * std::cos(a));
    };
    AddMarks(bomb, glyphs, Rgb(0.96f, 0.95f, 0.92f), onBand);
    return bomb;
}

MeshData MakeGameOverBomb() {
    MeshData bomb = MakeBombBody(Rgb(0.05f, 0.05f, 0.06f), 111u);
    Append(bomb, MakeCollar(Rgb(0.30f, 0.30f, 0.33f)));
    Append(bomb, MakeFuse());

    // Skull and crossbones in bone white, eyes and nose in red so they glow.
    auto onSphere = [](float inner, float outer) {
        return [=](Vector2 q, float h) {
            const float r = inner + (outer - inner) * h;
            const float z = std::sqrt(std::max(0.0f, r * r - glm::dot(q, q)));
            return Vector3(q.x, q.y, -z);
        };
    };
    std::vector<std::vector<Vector2>> bone;
    AddBar(bone, {0, -0.12f}, 0.78f, 0.075f, 35);
    AddBar(bone, {0, -0.12f}, 0.78f, 0.075f, -35);
    // The ends of the two bars: half of 0.78 at 35 degrees is (0.32, 0.22), and from the centre
    // (0, -0.12) that gives (0.32, 0.10). Change the bars and these points must follow.
    for (const Vector2 end : {Vector2(0.32f, 0.1f), Vector2(-0.32f, 0.1f), Vector2(0.32f, -0.34f), Vector2(-0.32f, -0.34f)}) {
        const Vector2 along = glm::normalize(end - Vector2(0, -0.12f));
        const Vector2 side = Vector2(-along.y, along.x) * 0.035f;
        bone.push_back(Circle(end + side, {0.045f, 0.045f}, 10));
        bone.push_back(Circle(end - side, {0.045f, 0.045f}, 10));
    }
    // Each layer sits further out than the one before, with tops at 1.02, 1.035 and 1.045, so the
    // skull covers the bones and the red parts cover the skull.
    AddMarks(bomb, bone, Rgb(0.88f, 0.85f, 0.76f), onSphere(0.985f, 1.02f));

    std::vector<std::vector<Vector2>> skull;
    skull.push_back(Circle({0, 0.1f}, {0.24f, 0.22f}, 24));
    skull.push_back(Rect({-0.14f, -0.2f}, {0.14f, -0.02f}));
    AddMarks(bomb, skull, Rgb(0.94f, 0.92f, 0.85f), onSphere(0.99f, 1.035f));

    std::vector<std::vector<Vector2>> holes;
    holes.push_back(Circle({-0.095f, 0.07f}, {0.07f, 0.075f}, 14));
    holes.push_back(Circle({0.095f, 0.07f}, {0.07f, 0.075f}, 14));
    holes.push_back({{0, -0.01f}, {-0.035f, -0.07f}, {0.035f, -0.07f}});
    for (int k = 0; k < 3; ++k) {
        const float x = -0.07f + 0.07f * static_cast<float>(k);
        holes.push_back(Rect({x - 0.008f, -0.2f}, {x + 0.008f, -0.1f}));
    }
    AddMarks(bomb, holes, Rgb(0.75f, 0.06f, 0.05f), onSphere(1.0f, 1.045f));
    return bomb;
}

// ---- bananas -----------------------------------------------------------------

struct BananaPaint {
    // MakePropMesh fills these by position, so reordering the colours would repaint the bananas
    // without a compile error.
    Color tipEnd, body, bodyEnd, ridge, stalk;  // the body shades from `body` to `bodyEnd` along its length
    float frost;  // white flecks for the freeze banana
};

// The centre line is an arc in the plane z = 0, its middle at y = -0.25 and its ends, 1.06 to
// either side, at y = 0.29. The section looks up its radius by path index, so both vectors need
// the same length.
MeshData MakeBanana(const BananaPaint& look, uint32_t seed) {
    constexpr int kPoints = 40;
    constexpr float kBendRadius = 1.3f, kHalfAngle = 0.95f;  // radians either side of the middle
    std::vector<Vector3> path;
    std::vector<float> radius;
    for (int i = 0; i < kPoints; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kPoints - 1);
        const float b = (2 * t - 1) * kHalfAngle;
        path.emplace_back(kBendRadius * std::sin(b), kBendRadius * (1 - std::cos(b)) - 0.25f, 0);
        const float bodyT = Clamp01((t - 0.02f) / 0.84f);
        // Thickest, 0.27, at t = 0.44. In float, sin(kPi) can fall just below 0, and pow would
        // turn that into NaN, hence the max.
        float r = 0.27f * std::pow(std::max(0.0f, std::sin(kPi * bodyT)), 0.55f);
        // The body's radius reaches 0 at t = 0.86; without this minimum the tube would collapse to
        // a line from there on.
        if (t > 0.8f) r = std::max(r, 0.055f);   // the stalk
        if (t < 0.06f) r = std::max(r, 0.035f);  // the dark nub at the flower end
        radius.push_back(r);
    }
    auto section = [&](size_t i, float a) {
        // Five ridges. With 15 sides there is a vertex every 24 degrees, so every third one sits
        // on a ridge at 1.07 times the radius and the two between at 0.965. A side count not
        // divisible by 5 would make the ridges uneven.
        const float r = radius[i] * (1.0f + 0.07f * std::cos(5.0f * a));
        return Vector2(std::cos(a), std::sin(a)) * r;
    };
    auto paint = [&](const Vector3& p, float t, float around) {
        // This is the same angle as in the section, so the light lines fall on the ridges and not
        // between them.
        const float ridge = Smoothstep(0.6f, 1.0f, std::cos(5.0f * kTwoPi * around));
        Color c = Mix(Mix(look.body, look.bodyEnd, t), look.ridge, 0.6f * ridge);
        c = Shade(c, 1.0f + 0.08f * Fbm(p * 4.0f, 2, seed));
        if (look.frost > 0) {
            const float fleck = ValueNoise(p.x * 22, p.y * 22, p.z * 22, seed + 7);
            c = Mix(c, Rgb(0.95f, 0.98f, 1.0f), look.frost * Smoothstep(0.35f, 0.7f, fleck));
        }
        // Stalk and tip go on last so that they cover the ridge lines and the frost.
        c = Mix(c, look.stalk, Smoothstep(0.8f, 0.86f, t));
        return Mix(c, look.tipEnd, Smoothstep(0.07f, 0.02f, t));
    };
    return MakeTube(path, 15, section, paint, Vector3(0, 0, 1));
}

}  // namespace

std::span<const PropLook> PropLooks() { return kLooks; }

// kind must be one of the enumerators. A negative value becomes a huge index in the cast, so one
// comparison covers both ends.
const PropLook& GetPropLook(PropKind kind) {
    const auto i = static_cast<size_t>(kind);
    assert(i < kLooks.size());
    return kLooks[i];
}

MeshData MakePropMesh(PropKind kind) {
    // With no default case, compilers that check enum switches can warn about a kind that has no
    // builder.
    switch (kind) {
        case PropKind::MinusTenBomb: return MakeMinusTenBomb();
        case PropKind::GameOverBomb: return MakeGameOverBomb();
        case PropKind::DoubleScoreBanana:
            return MakeBanana({Rgb(0.25f, 0.17f, 0.08f), Rgb(1.0f, 0.80f, 0.14f), Rgb(1.0f, 0.74f, 0.10f), Rgb(1.0f, 0.93f, 0.45f),
                               Rgb(0.50f, 0.45f, 0.16f), 0},
                              201u);
        case PropKind::FrenzyBanana:
            return MakeBanana({Rgb(0.30f, 0.08f, 0.04f), Rgb(1.0f, 0.55f, 0.08f), Rgb(0.92f, 0.16f, 0.07f), Rgb(1.0f, 0.66f, 0.25f),
                               Rgb(0.62f, 0.14f, 0.06f), 0},
                              202u);
        case PropKind::FreezeBanana:
            return MakeBanana({Rgb(0.30f, 0.45f, 0.62f), Rgb(0.50f, 0.78f, 1.0f), Rgb(0.42f, 0.70f, 0.98f), Rgb(0.78f, 0.92f, 1.0f),
                               Rgb(0.70f, 0.86f, 0.98f), 0.55f},
                              203u);
    }
    assert(false && "unknown prop kind");
    return {};
}

}  // namespace content::procedural
