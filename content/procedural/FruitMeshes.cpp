/*
 * Builds the fruit models from formulas and cuts them into halves. A fruit is a closed surface
 * made from two functions of (u, v), one for shape and one for colour, where u runs once around
 * the axis and v goes from the bottom pole to the top; stems and leaves are then placed by hand
 * and appended. Long fruit are modelled upright and turned on their side at the end. The piece
 * sets combine a mesh with the cap look from the table and cut it through the origin once per
 * orientation. Noise and random seeds are constants, so a kind does not vary between calls.
 */
#include "content/procedural/FruitMeshes.h"

#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "content/procedural/Noise.h"
#include "content/procedural/Shapes.h"

namespace content::procedural {

namespace {

constexpr Color Rgb(float r, float g, float b) { return {r, g, b, 1}; }

// Stems and leaves thinner than this keep their own colour when cut.
constexpr float kSolidBelow = 0.12f;

// GetFruitLook indexes this table by the enum value, so the rows must stay in the order of
// FruitKind. The second colour of a row is repeated as its cap's flesh; change both together. Cap
// fields that a row leaves out keep their defaults.
const std::array<FruitLook, kFruitKindCount> kLooks{{
    {FruitKind::Apple, "apple", Rgb(0.78f, 0.08f, 0.07f), Rgb(0.98f, 0.94f, 0.74f), Rgb(0.96f, 0.90f, 0.55f),
     {.flesh = Rgb(0.98f, 0.94f, 0.74f), .skinEdge = 0.035f, .core = Rgb(0.92f, 0.84f, 0.56f), .coreSize = 0.24f,
      .solidBelow = kSolidBelow, .seed = Rgb(0.30f, 0.16f, 0.07f), .seedCount = 5, .seedRing = 0.15f,
      .seedSize = {0.09f, 0.05f}}},
    {FruitKind::Orange, "orange", Rgb(1.0f, 0.52f, 0.04f), Rgb(1.0f, 0.58f, 0.08f), Rgb(1.0f, 0.55f, 0.05f),
     {.flesh = Rgb(1.0f, 0.58f, 0.08f), .skinEdge = 0.035f, .rind = Rgb(1.0f, 0.92f, 0.74f), .rindWidth = 0.07f,
      .core = Rgb(1.0f, 0.86f, 0.6f), .coreSize = 0.08f, .solidBelow = kSolidBelow}},
    {FruitKind::Lemon, "lemon", Rgb(1.0f, 0.86f, 0.12f), Rgb(1.0f, 0.93f, 0.42f), Rgb(1.0f, 0.93f, 0.22f),
     {.flesh = Rgb(1.0f, 0.93f, 0.42f), .skinEdge = 0.03f, .rind = Rgb(1.0f, 0.98f, 0.84f), .rindWidth = 0.07f,
      .core = Rgb(1.0f, 0.97f, 0.78f), .coreSize = 0.07f, .solidBelow = kSolidBelow}},
    {FruitKind::Watermelon, "watermelon", Rgb(0.16f, 0.42f, 0.12f), Rgb(0.95f, 0.18f, 0.22f), Rgb(0.90f, 0.08f, 0.13f),
     {.flesh = Rgb(0.95f, 0.18f, 0.22f), .skinEdge = 0.03f, .rind = Rgb(0.88f, 0.95f, 0.70f), .rindWidth = 0.09f,
      .solidBelow = kSolidBelow, .seed = Rgb(0.07f, 0.05f, 0.04f), .seedCount = 11, .seedRing = 0.45f, .seedRing2 = 0.68f,
      .seedSize = {0.085f, 0.048f}}},
    {FruitKind::Peach, "peach", Rgb(1.0f, 0.66f, 0.36f), Rgb(1.0f, 0.76f, 0.32f), Rgb(1.0f, 0.62f, 0.2f),
     {.flesh = Rgb(1.0f, 0.76f, 0.32f), .skinEdge = 0.03f, .core = Rgb(0.55f, 0.26f, 0.12f), .coreSize = 0.28f,
      .solidBelow = kSolidBelow}},
    {FruitKind::Kiwi, "kiwi", Rgb(0.47f, 0.32f, 0.16f), Rgb(0.46f, 0.76f, 0.13f), Rgb(0.52f, 0.80f, 0.12f),
     {.flesh = Rgb(0.46f, 0.76f, 0.13f), .skinEdge = 0.03f, .core = Rgb(0.93f, 0.96f, 0.76f), .coreSize = 0.24f,
      .solidBelow = kSolidBelow, .seed = Rgb(0.06f, 0.05f, 0.03f), .seedCount = 22, .seedRing = 0.33f, .seedRing2 = 0.4f,
      .seedSize = {0.035f, 0.018f}}},
    {FruitKind::Coconut, "coconut", Rgb(0.36f, 0.22f, 0.11f), Rgb(0.97f, 0.96f, 0.92f), Rgb(0.96f, 0.96f, 0.92f),
     // White meat right through: a pale core at this size read as a grey hole.
     {.flesh = Rgb(0.97f, 0.96f, 0.92f), .skinEdge = 0.05f, .rind = Rgb(0.30f, 0.17f, 0.08f), .rindWidth = 0.06f,
      .solidBelow = kSolidBelow}},
    {FruitKind::Pineapple, "pineapple", Rgb(0.80f, 0.55f, 0.15f), Rgb(1.0f, 0.86f, 0.26f), Rgb(1.0f, 0.85f, 0.16f),
     {.flesh = Rgb(1.0f, 0.86f, 0.26f), .skinEdge = 0.045f, .rind = Rgb(1.0f, 0.93f, 0.56f), .rindWidth = 0.04f,
      .core = Rgb(1.0f, 0.95f, 0.64f), .coreSize = 0.2f, .solidBelow = kSolidBelow}},
}};

// v = 0 is the bottom pole, v = 1 the top. u = 0 faces +x and u = 0.25 faces +z: (0.25, 0.5) gives
// (0, 0, 1).
Vector3 SphereDirection(float u, float v) {
    const float theta = kTwoPi * u, phi = kPi * v;
    const float s = std::sin(phi);
    return {s * std::cos(theta), -std::cos(phi), s * std::sin(theta)};
}

// Angle from the nearest point of the theta = `at` meridian, wrapped to [0, pi].
float AngleFrom(float theta, float at) {
    float d = std::fmod(std::fabs(theta - at), kTwoPi);
    // Takes the short way round: 6.0 radians from a meridian at 0 counts as about 0.28.
    return d > kPi ? kTwoPi - d : d;
}

// A smooth local weight: 1 at distance 0, about 0.37 at one width and 0.02 at two. The width must
// not be zero.
float Bump(float distance, float width) { return std::exp(-(distance / width) * (distance / width)); }

// The matrices multiply from the left, so a vertex is rolled about z first, then tilted about x,
// turned about y and moved last. A roll of -62 degrees leans the +y direction towards +x.
Matrix4 Placement(const Vector3& at, float yawDeg, float tiltDeg, float rollDeg = 0) {
    Matrix4 m = glm::translate(Matrix4(1), at);
    m = glm::rotate(m, yawDeg * engine::kDeg2Rad, Vector3(0, 1, 0));
    m = glm::rotate(m, tiltDeg * engine::kDeg2Rad, Vector3(1, 0, 0));
    m = glm::rotate(m, rollDeg * engine::kDeg2Rad, Vector3(0, 0, 1));
    return m;
}

// A short curved stalk from `base` upwards, leaning towards +x.
MeshData MakeStem(const Vector3& base, float length, float radius, float lean, Color color) {
    std::array<Vector3, 6> path;
    for (size_t i = 0; i < path.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(path.size() - 1);
        // Height grows evenly while the lean grows with the square, so the stalk leaves its base
        // upright. The apple's stem is 0.19 up but only 0.02 aside at its middle.
        path[i] = base + Vector3(lean * t * t, length * t, 0);
    }
    auto section = [&](size_t i, float a) {
        // Tapers from 1 to 0.88 of the radius over the first five rings, then flares to 1.25 at
        // the tip. The 5 is the last index of the path and must follow its size.
        const float r = radius * (i + 1 == path.size() ? 1.25f : 1.0f - 0.15f * static_cast<float>(i) / 5.0f);
        return Vector2(std::cos(a), std::sin(a)) * r;
    };
    auto paint = [&](const Vector3&, float t, float) { return Shade(color, 0.75f + 0.35f * t); };
    return MakeTube(path, 8, section, paint, Vector3(0, 0, 1));
}

MeshData LyingDown(MeshData m) {
    // Turns +y to -x, so the top pole ends up on the left. Stems must be appended before this to
    // turn with the body.
    Transform(m, glm::rotate(Matrix4(1), 90.0f * engine::kDeg2Rad, Vector3(0, 0, 1)));
    return m;
}

MeshData MakeApple() {
    auto shape = [](float u, float v) {
        const Vector3 d = SphereDirection(u, v);
        const float theta = kTwoPi * u, phi = kPi * v;
        float r = 1.0f + 0.07f * d.y;
        // Five lobes on the upper half only. The sine brings them to nothing at the pole, where
        // the radius must be the same for every u.
        r *= 1.0f + 0.025f * std::cos(5.0f * theta) * std::max(0.0f, d.y) * std::sin(phi);
        Vector3 p = d * r;
        p.y *= 0.9f;
        // Dents the top after the flattening: the pole falls from 0.96 to about 0.71. The next
        // line lifts the bottom pole from -0.84 to about -0.72 in the same way.
        p.y -= 0.25f * Bump(kPi - phi, 0.32f);
        p.y += 0.12f * Bump(phi, 0.3f);
        return p;
    };
    auto paint = [](const Vector3& p, float, float v) {
        const float n = Fbm(p * 2.2f, 3, 11u);
        // The noise runs much faster around the fruit than along its height, which draws it out
        // into upright streaks.
        const float streak = ValueNoise(std::atan2(p.z, p.x) * 7.0f, p.y * 1.2f, 12u);
        Color c = Mix(Rgb(0.82f, 0.09f, 0.07f), Rgb(0.52f, 0.03f, 0.05f), Clamp01(0.5f + 0.9f * n));
        c = Mix(c, Shade(c, 1.25f), 0.4f * Clamp01(streak));
        // A yellow-green cheek where the fruit hung in the shade.
        const float cheek = Smoothstep(0.25f, 0.85f, 0.55f * p.z - 0.25f * p.x + 0.5f * n + 0.2f);
        c = Mix(c, Rgb(0.93f, 0.72f, 0.22f), 0.75f * cheek);
        const float top = Smoothstep(0.82f, 0.97f, v);
        return Mix(c, Rgb(0.72f, 0.70f, 0.25f), 0.8f * top);
    };
    MeshData apple = MakeClosedSurface(48, 32, shape, paint);
    // The base at 0.66 lies just under the dented pole at 0.71, so no gap shows. Deepening the
    // dent means lowering the stem.
    Append(apple, MakeStem({0, 0.66f, 0}, 0.38f, 0.035f, 0.08f, Rgb(0.42f, 0.26f, 0.12f)));
    MeshData leaf = MakeLeaf(0.55f, 0.2f, 0.02f, 0.12f, Rgb(0.22f, 0.50f, 0.14f), Rgb(0.38f, 0.62f, 0.18f));
    // At height 0.86 the stem has leaned about 0.02 towards +x, so the leaf starts on it.
    Transform(leaf, Placement({0.02f, 0.86f, 0}, 30, 0, -62));
    Append(apple, leaf);
    return apple;
}

MeshData MakeOrange() {
    auto shape = [](float u, float v) {
        Vector3 p = SphereDirection(u, v);
        // Noise read at a point in space, not at u, agrees on both sides of the line where u wraps
        // from 1 to 0, so the skin closes there.
        p *= 1.0f + 0.012f * ValueNoise(p.x * 9, p.y * 9, p.z * 9, 21u);
        p.y *= 0.95f;
        return p;
    };
    auto paint = [](const Vector3& p, float, float v) {
        const float n = Fbm(p * 3.0f, 3, 22u);
        const float pores = ValueNoise(p.x * 14, p.y * 14, p.z * 14, 23u);
        Color c = Mix(Rgb(1.0f, 0.56f, 0.05f), Rgb(0.92f, 0.40f, 0.02f), Clamp01(0.5f + n));
        c = Shade(c, 1.0f + 0.06f * pores);
        return Mix(c, Rgb(0.55f, 0.52f, 0.12f), Smoothstep(0.95f, 0.995f, v));
    };
    MeshData orange = MakeClosedSurface(48, 32, shape, paint);
    Append(orange, MakeStem({0, 0.9f, 0}, 0.14f, 0.05f, 0.0f, Rgb(0.30f, 0.40f, 0.12f)));
    MeshData leaf = MakeLeaf(0.5f, 0.22f, 0.02f, 0.1f, Rgb(0.12f, 0.38f, 0.10f), Rgb(0.20f, 0.50f, 0.14f));
    Transform(leaf, Placement({0, 1.0f, 0}, -40, 0, -70));
    Append(orange, leaf);
    return orange;
}

MeshData MakeLemon() {
    auto shape = [](float u, float v) {
        const Vector3 d = SphereDirection(u, v);
        const float phi = kPi * v;
        // A negative base with the fractional exponent below would give NaN and spoil the pole's
        // vertices.
        const float s = std::max(0.0f, std::sin(phi));  // sin(pi) rounds below zero
        const float r = 0.74f * std::pow(s, 0.85f) * (1.0f + 0.01f * ValueNoise(d.x * 8, d.y * 8, d.z * 8, 31u));
        const float tipAngle = std::min(phi, kPi - phi);
        // Draws both poles out from 0.96 to 1.13. The sign flips at the equator, but the bump has
        // faded to practically nothing there, so no step appears.
        const float y = d.y * 0.96f + (d.y < 0 ? -1.0f : 1.0f) * 0.17f * Bump(tipAngle, 0.2f);
        const float theta = kTwoPi * u;
        return Vector3(r * std::cos(theta), y, r * std::sin(theta));
    };
    auto paint = [](const Vector3& p, float, float v) {
        const float n = Fbm(p * 3.0f, 3, 32u);
        Color c = Mix(Rgb(1.0f, 0.88f, 0.14f), Rgb(0.95f, 0.76f, 0.06f), Clamp01(0.5f + n));
        // Marks both ends; the second pair of edges is in falling order, so its weight grows
        // towards v = 0.
        const float tip = std::max(Smoothstep(0.9f, 1.0f, v), Smoothstep(0.1f, 0.0f, v));
        return Mix(c, Rgb(0.72f, 0.76f, 0.16f), 0.7f * tip);
    };
    return LyingDown(MakeClosedSurface(48, 32, shape, paint));
}

MeshData MakeWatermelon() {
    auto shape = [](float u, float v) {
        const Vector3 d = SphereDirection(u, v);
        return Vector3(d.x * 0.9f, d.y * 1.2f, d.z * 0.9f);
    };
    auto paint = [](const Vector3& p, float u, float v) {
        const float theta = kTwoPi * u, phi = kPi * v;
        const float n = Fbm(p * 2.5f, 3, 41u);
        // Nine stripes around the fruit, bent by the inner sine and the noise. The factor on theta
        // must stay a whole number, or the pattern breaks where u wraps.
        const float wave = std::sin(theta * 9.0f + 1.1f * std::sin(phi * 3.0f + theta) + 1.8f * n);
        const float stripe = Smoothstep(-0.05f, 0.35f, wave);
        Color c = Mix(Rgb(0.38f, 0.64f, 0.22f), Rgb(0.06f, 0.27f, 0.07f), stripe);
        c = Shade(c, 0.92f + 0.16f * ValueNoise(p.x * 6, p.y * 6, p.z * 6, 42u));
        return Mix(c, Rgb(0.55f, 0.5f, 0.25f), Smoothstep(0.96f, 1.0f, v));
    };
    MeshData melon = MakeClosedSurface(64, 40, shape, paint);
    // Starts inside the body, whose pole is at 1.2, and ends at 1.26.
    Append(melon, MakeStem({0, 1.16f, 0}, 0.1f, 0.045f, 0.03f, Rgb(0.45f, 0.42f, 0.2f)));
    return LyingDown(std::move(melon));
}

MeshData MakePeach() {
    auto shape = [](float u, float v) {
        const Vector3 d = SphereDirection(u, v);
        const float theta = kTwoPi * u, phi = kPi * v;
        // The groove runs down the +x side, 7 percent deep at the equator and fading out at the
        // poles. AngleFrom makes it dip equally on both sides of the u wrap.
        const float crease = Bump(AngleFrom(theta, 0.0f), 0.16f) * std::sin(phi);
        Vector3 p = d * (1.0f - 0.07f * crease);
        p.y *= 0.96f;
        // Sinks the top pole from 0.96 to 0.84, just above the stem's base at 0.78. The next line
        // pushes the bottom pole outwards instead, from -0.96 to -1.03, as a blunt tip.
        p.y -= 0.12f * Bump(kPi - phi, 0.3f);
        p.y -= 0.07f * Bump(phi, 0.35f);
        return p;
    };
    auto paint = [](const Vector3& p, float, float) {
        const float n = Fbm(p * 2.0f, 3, 51u);
        const float fuzz = ValueNoise(p.x * 16, p.y * 16, p.z * 16, 52u);
        Color c = Mix(Rgb(1.0f, 0.74f, 0.40f), Rgb(0.96f, 0.62f, 0.30f), Clamp01(0.5f + n));
        // Strongest towards +x and the top, so the red lies over the groove.
        const float blush = Smoothstep(-0.1f, 0.7f, 0.7f * p.x + 0.35f * p.y + 0.6f * n);
        c = Mix(c, Rgb(0.86f, 0.22f, 0.18f), 0.85f * blush);
        return Shade(c, 1.0f + 0.05f * fuzz);
    };
    MeshData peach = MakeClosedSurface(48, 32, shape, paint);
    Append(peach, MakeStem({0, 0.78f, 0}, 0.14f, 0.035f, -0.02f, Rgb(0.38f, 0.26f, 0.12f)));
    MeshData leaf = MakeLeaf(0.6f, 0.2f, 0.02f, 0.14f, Rgb(0.20f, 0.46f, 0.12f), Rgb(0.34f, 0.58f, 0.16f));
    Transform(leaf, Placement({0, 0.9f, 0}, 150, 0, -65));
    Append(peach, leaf);
    return peach;
}

MeshData MakeKiwi() {
    auto shape = [](float u, float v) {
        const Vector3 d = SphereDirection(u, v);
        const float wobble = 1.0f + 0.02f * ValueNoise(d.x * 3, d.y * 3, d.z * 3, 61u);
        // The three different factors make the cross-section slightly oval, 0.8 by 0.76, around a
        // longer axis of 1.02.
        return Vector3(d.x * 0.8f, d.y * 1.02f, d.z * 0.76f) * wobble;
    };
    auto paint = [](const Vector3& p, float, float v) {
        const float n = Fbm(p * 2.5f, 3, 62u);
        const float fuzz = ValueNoise(p.x * 20, p.y * 20, p.z * 20, 63u);
        Color c = Mix(Rgb(0.56f, 0.40f, 0.20f), Rgb(0.38f, 0.25f, 0.12f), Clamp01(0.5f + n));
        c = Shade(c, 1.0f + 0.1f * fuzz);
        const float ends = std::max(Smoothstep(0.93f, 1.0f, v), Smoothstep(0.07f, 0.0f, v));
        return Mix(c, Rgb(0.25f, 0.17f, 0.09f), ends);
    };
    return LyingDown(MakeClosedSurface(48, 32, shape, paint));
}

MeshData MakeCoconut() {
    auto shape = [](float u, float v) {
        const Vector3 d = SphereDirection(u, v);
        const float theta = kTwoPi * u;
        // Three narrow ridges, at 0, 120 and 240 degrees. The cosine is -1 after a full turn, and
        // the absolute value makes that match the 1 it started from.
        float r = (1.0f + 0.06f * d.y) * (1.0f + 0.02f * std::pow(std::fabs(std::cos(1.5f * theta)), 8.0f));
        r *= 1.0f + 0.015f * ValueNoise(d.x * 7, d.y * 7, d.z * 7, 71u);
        Vector3 p = d * r * 0.96f;
        p.y *= 1.05f;
        return p;
    };
    auto paint = [](const Vector3& p, float u, float v) {
        const float theta = kTwoPi * u, phi = kPi * v;
        // Fibres run from pole to pole: fast noise across, slow along.
        const float fibre = ValueNoise(std::cos(theta) * 14.0f, std::sin(theta) * 14.0f, phi * 1.6f, 72u);
        const float n = Fbm(p * 2.0f, 2, 73u);
        Color c = Mix(Rgb(0.30f, 0.18f, 0.09f), Rgb(0.56f, 0.40f, 0.23f), Clamp01(0.45f + 0.6f * fibre + 0.3f * n));
        float eyes = 0;
        for (int k = 0; k < 3; ++k) {
            // Each eye sits about 13.5 degrees from the top pole, in line with one of the ridges.
            // It is fully dark within about 6 degrees of its centre and gone by 10; taking the
            // maximum keeps overlapping eyes from adding up.
            const Vector3 at = glm::normalize(Vector3(0.24f * std::cos(kTwoPi * k / 3.0f), 1.0f, 0.24f * std::sin(kTwoPi * k / 3.0f)));
            eyes = std::max(eyes, Smoothstep(0.985f, 0.995f, glm::dot(glm::normalize(p), at)));
        }
        return Mix(c, Rgb(0.12f, 0.07f, 0.04f), eyes);
    };
    return MakeClosedSurface(48, 36, shape, paint);
}

MeshData MakePineapple() {
    // Diamond fruitlets: grooves where either diagonal wave crosses zero.
    auto cells = [](float theta, float phi) {
        const float a1 = 8.0f * theta + 8.0f * phi, a2 = 8.0f * theta - 8.0f * phi;
        // 0 in the grooves and up to 1 inside a fruitlet; the square root makes it rise steeply,
        // so grooves stay narrow. Shape and paint share this function, which keeps the dark lines
        // in the dents.
        return std::sqrt(std::fabs(std::sin(a1 * 0.5f) * std::sin(a2 * 0.5f)));
    };
    auto shape = [cells](float u, float v) {
        const float theta = kTwoPi * u, phi = kPi * v;
        const float s = std::max(0.0f, std::sin(phi));
        // The low exponent gives a barrel: where the sine is 0.5, the radius is still 68 percent
        // of its full value. The extra factor s fades the relief out towards the poles.
        const float r = 0.78f * std::pow(s, 0.55f) * (1.0f + 0.035f * cells(theta, phi) * s);
        return Vector3(r * std::cos(theta), -std::cos(phi) * 0.95f, r * std::sin(theta));
    };
    auto paint = [cells](const Vector3& p, float u, float v) {
        const float theta = kTwoPi * u, phi = kPi * v;
        const float cell = cells(theta, phi);
        const float n = Fbm(p * 2.0f, 2, 81u);
        Color c = Mix(Rgb(0.34f, 0.26f, 0.08f), Rgb(0.86f, 0.60f, 0.17f), Smoothstep(0.1f, 0.7f, cell));
        c = Mix(c, Rgb(0.55f, 0.36f, 0.10f), Smoothstep(0.9f, 1.0f, cell));  // the dry tip of each fruitlet
        c = Shade(c, 0.9f + 0.2f * n);
        const float greenish = Smoothstep(0.25f, 0.0f, v) + Smoothstep(0.85f, 1.0f, v);
        return Mix(c, Rgb(0.45f, 0.50f, 0.15f), 0.5f * Clamp01(greenish));
    };
    MeshData pineapple = MakeClosedSurface(64, 48, shape, paint);

    // Each leaf draws its length, yaw and tilt from this one stream in that order, so an extra
    // draw changes the leaves after it.
    Rng rng(0x9A11u);
    const Color base = Rgb(0.16f, 0.40f, 0.12f), tip = Rgb(0.36f, 0.62f, 0.22f);
    for (int layer = 0; layer < 2; ++layer) {
        // Seven shorter leaves spread outwards in the first layer, five longer and steeper ones
        // stand inside them.
        const int count = layer == 0 ? 7 : 5;
        for (int k = 0; k < count; ++k) {
            const float length = (layer == 0 ? 0.65f : 0.9f) * rng.Range(0.85f, 1.1f);
            MeshData leaf = MakeLeaf(length, 0.11f, 0.02f, 0.22f, base, tip);
            // The inner leaves are 72 degrees apart and start half a step round, at 36, with up to
            // 8 degrees of scatter either way.
            const float yaw = 360.0f * static_cast<float>(k) / static_cast<float>(count) + (layer == 0 ? 0.0f : 36.0f) +
                              rng.Range(-8.0f, 8.0f);
            const float tilt = layer == 0 ? rng.Range(48.0f, 60.0f) : rng.Range(18.0f, 28.0f);
            // The roots at 0.86 are below the top pole at 0.95, so the body hides them.
            Transform(leaf, Placement({0, 0.86f, 0}, yaw, tilt));
            Append(pineapple, leaf);
        }
    }
    return pineapple;
}

}  // namespace

// A view of the static table, so it stays valid and its index is the enum value.
std::span<const FruitLook> FruitLooks() { return kLooks; }

const FruitLook& GetFruitLook(FruitKind kind) {
    const auto i = static_cast<size_t>(kind);
    assert(i < kLooks.size());
    return kLooks[i];
}

// Builds the mesh anew on each call, so keep the result if it is needed again. A new kind needs a
// case here and a row in the table; a value without a case trips the assertion or, with assertions
// off, yields an empty mesh.
MeshData MakeFruitMesh(FruitKind kind) {
    switch (kind) {
        case FruitKind::Apple: return MakeApple();
        case FruitKind::Orange: return MakeOrange();
        case FruitKind::Lemon: return MakeLemon();
        case FruitKind::Watermelon: return MakeWatermelon();
        case FruitKind::Peach: return MakePeach();
        case FruitKind::Kiwi: return MakeKiwi();
        case FruitKind::Coconut: return MakeCoconut();
        case FruitKind::Pineapple: return MakePineapple();
    }
    assert(false && "unknown fruit kind");
    return {};
}

// Unit normals, h being 1 / sqrt(2). None has a z part, so each plane contains the z axis: 0 cuts
// upright, 1 level, 2 along y = x and 3 along y = -x.
Vector3 CutPlaneNormal(int orientation) {
    constexpr float h = 0.70710678f;
    switch (orientation) {
        case 0: return {1, 0, 0};
        case 1: return {0, 1, 0};
        case 2: return {h, -h, 0};
        case 3: return {h, h, 0};
        default: break;
    }
    assert(false && "cut orientation is 0..3");
    return {1, 0, 0};
}

std::array<FruitPieces, kCutOrientationCount> MakePieceSets(const MeshData& whole, const CapLook& cap) {
    std::array<FruitPieces, kCutOrientationCount> sets;
    for (int o = 0; o < kCutOrientationCount; ++o) {
        FruitPieces& set = sets[static_cast<size_t>(o)];
        set.planeNormal = CutPlaneNormal(o);
        // The plane goes through the origin, so the mesh must be modelled around it to give two
        // real halves.
        CutHalves cut = CutMesh(whole, Vector3(0), set.planeNormal, cap);
        set.halves = {std::move(cut.front), std::move(cut.back)};
        // Measured on the stored halves, because the cut's own meshes have been moved from by now.
        // Index 0 is the front half and 1 the back, in both arrays.
        for (size_t h = 0; h < 2; ++h) set.centres[h] = VolumeCentre(set.halves[h]);
    }
    return sets;
}

std::array<FruitPieces, kCutOrientationCount> MakeFruitPieceSets(FruitKind kind) {
    return MakePieceSets(MakeFruitMesh(kind), GetFruitLook(kind).cap);
}

}  // namespace content::procedural
