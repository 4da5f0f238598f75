#pragma once
// Deterministic randomness for the content generators (a small seeded generator
// and hash-based lattice noise) and the scalar helpers they share. Every run
// builds exactly the same content: no std::random engines, whose distributions
// differ between standard library versions.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Math.h"

namespace content::procedural {

/// splitmix64: tiny, fast and good enough for art; each generator seeds its own.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}

    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    float Uniform() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    /// Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
    /// Uniform in [-1, 1).
    float Signed() { return Range(-1.0f, 1.0f); }
    /// Uniform integer in [lo, hi].
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }

private:
    uint64_t m_state;
};

inline uint32_t HashInts(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    uint32_t h = seed * 0x27D4EB2Du;
    h ^= static_cast<uint32_t>(x) * 0x8DA6B343u;
    h ^= static_cast<uint32_t>(y) * 0xD8163841u;
    h ^= static_cast<uint32_t>(z) * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

/// Hash of a lattice point mapped to [-1, 1].
inline float HashSigned(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    // Through int32: unsigned-to-float conversion is slow on x86-64.
    return static_cast<float>(static_cast<int32_t>(HashInts(x, y, z, seed) >> 8)) * (2.0f / 16777216.0f) - 1.0f;
}

// min/max rather than ternaries: they compile to branch-free minss/maxss.
inline float Clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Smoothstep(float e0, float e1, float x) {
    // Multiplying by the reciprocal lets constant edges fold into one multiply.
    const float t = Clamp01((x - e0) * (1.0f / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

// std::floor is a library call on the baseline x86-64 target; this is not.
inline float FastFloor(float x) {
    const float t = static_cast<float>(static_cast<int32_t>(x));
    return t > x ? t - 1.0f : t;
}

/// Smooth periodic wave in [0, 1] with period 1 (a cheap stand-in for a raised cosine).
inline float Wave(float x) {
    const float t = x - FastFloor(x);
    const float tri = 1.0f - std::fabs(2.0f * t - 1.0f);
    return tri * tri * (3.0f - 2.0f * tri);
}

/// Value noise in [-1, 1] with a smooth (C1) blend between lattice points.
inline float ValueNoise(float x, float y, float z, uint32_t seed) {
    const float fx = FastFloor(x), fy = FastFloor(y), fz = FastFloor(z);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy), iz = static_cast<int32_t>(fz);
    float tx = x - fx, ty = y - fy, tz = z - fz;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    tz = tz * tz * (3 - 2 * tz);
    auto corner = [&](int dx, int dy, int dz) { return HashSigned(ix + dx, iy + dy, iz + dz, seed); };
    const float x00 = Lerp(corner(0, 0, 0), corner(1, 0, 0), tx);
    const float x10 = Lerp(corner(0, 1, 0), corner(1, 1, 0), tx);
    const float x01 = Lerp(corner(0, 0, 1), corner(1, 0, 1), tx);
    const float x11 = Lerp(corner(0, 1, 1), corner(1, 1, 1), tx);
    return Lerp(Lerp(x00, x10, ty), Lerp(x01, x11, ty), tz);
}

inline float ValueNoise(float x, float y, uint32_t seed) {
    const float fx = FastFloor(x), fy = FastFloor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = Lerp(HashSigned(ix, iy, 0, seed), HashSigned(ix + 1, iy, 0, seed), tx);
    const float b = Lerp(HashSigned(ix, iy + 1, 0, seed), HashSigned(ix + 1, iy + 1, 0, seed), tx);
    return Lerp(a, b, ty);
}

/// Sum of octaves, each twice the frequency and half the weight; about [-1, 1].
inline float Fbm(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, weight = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * ValueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u);
        norm += weight;
        x *= 2.03f;
        y *= 2.03f;
        weight *= 0.5f;
    }
    return sum / norm;
}

inline float Fbm(const engine::Vector3& p, int octaves, uint32_t seed) {
    float sum = 0, weight = 0.5f, norm = 0;
    engine::Vector3 q = p;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * ValueNoise(q.x, q.y, q.z, seed + static_cast<uint32_t>(i) * 101u);
        norm += weight;
        q *= 2.03f;
        weight *= 0.5f;
    }
    return sum / norm;
}

inline engine::Color Mix(const engine::Color& a, const engine::Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

/// Multiplies the colour channels (not alpha), clamped to 0..1.
inline engine::Color Shade(const engine::Color& c, float k) {
    return {Clamp01(c.r * k), Clamp01(c.g * k), Clamp01(c.b * k), c.a};
}

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 6.28318530717959f;

}  // namespace content::procedural
