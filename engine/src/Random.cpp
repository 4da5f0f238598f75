#include "engine/Random.h"

#include <algorithm>

namespace engine {
namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ull;

}  // namespace

void RandomStream::Seed(uint64_t seed, uint64_t sequence) {
    m_state = 0;
    m_increment = (sequence << 1u) | 1u;
    NextU32();
    m_state += seed;
    NextU32();
}

uint32_t RandomStream::NextU32() {
    const uint64_t old = m_state;
    m_state = old * kMultiplier + m_increment;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: unbiased without a division on the common path.
    uint64_t m = uint64_t{NextU32()} * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = uint64_t{NextU32()} * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float RandomStream::Unit() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
}

float RandomStream::Range(float min, float max) {
    const float t = Unit();
    // In double the product of two floats is exact, so a fused multiply-add rounds the same as
    // separate operations: the result does not depend on the compiler's contraction choice.
    const double r = static_cast<double>(min) + static_cast<double>(max - min) * static_cast<double>(t);
    return std::clamp(static_cast<float>(r), std::min(min, max), std::max(min, max));
}

Vector3 RandomStream::PointInBall() {
    for (;;) {
        // Exact grid values in [-1, 1): k * 2^-23 - 1 is representable for every 24-bit k.
        const float x = static_cast<float>(NextU32() >> 8) * (1.0f / 8388608.0f) - 1.0f;
        const float y = static_cast<float>(NextU32() >> 8) * (1.0f / 8388608.0f) - 1.0f;
        const float z = static_cast<float>(NextU32() >> 8) * (1.0f / 8388608.0f) - 1.0f;
        const double lengthSquared = double{x} * x + double{y} * y + double{z} * z;
        if (lengthSquared <= 1.0) return {x, y, z};
    }
}

namespace Random {
namespace {
RandomStream g_stream;
}  // namespace

void Seed(uint64_t seed) { g_stream.Seed(seed); }
int Range(int minInclusive, int maxExclusive) { return g_stream.Range(minInclusive, maxExclusive); }
float Range(float min, float max) { return g_stream.Range(min, max); }
float Unit() { return g_stream.Unit(); }
Vector3 PointInBall() { return g_stream.PointInBall(); }
RandomStream& Stream() { return g_stream; }
}  // namespace Random

}  // namespace engine
