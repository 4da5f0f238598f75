#pragma once
// The engine's random source: a PCG32 generator with its own integer-to-float mapping, so that one
// seed gives the same sequence with every compiler, standard library and machine.
#include <cstdint>

#include "engine/Math.h"

namespace engine {

/// One random stream. Copyable; a copy continues the same sequence independently.
class RandomStream {
public:
    explicit RandomStream(uint64_t seed = 0) { Seed(seed); }

    /// Restarts the stream. Streams with different `sequence` values never overlap; the engine uses the default.
    void Seed(uint64_t seed, uint64_t sequence = kDefaultSequence);

    /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    /// Uniform float in the closed range between the two bounds (either order).
    float Range(float min, float max);
    /// Uniform float in [0, 1], both ends included.
    float Unit();
    /// Uniform point in the solid unit sphere (|p| <= 1).
    Vector3 PointInBall();

    /// The raw 32-bit output; every other draw is built from these.
    uint32_t NextU32();

    static constexpr uint64_t kDefaultSequence = 0x0A02BDBF7BB3C0A7ull;

private:
    uint64_t m_state = 0;
    uint64_t m_increment = 1;
};

/// The engine-wide stream the game draws from. Unseeded it starts as Seed(0).
namespace Random {
void Seed(uint64_t seed);
int Range(int minInclusive, int maxExclusive);
float Range(float min, float max);
float Unit();
Vector3 PointInBall();
RandomStream& Stream();
}  // namespace Random

}  // namespace engine
