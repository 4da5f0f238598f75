#pragma once
// A scene outside the game's flow (started with --scene FrameworkShowcase) that puts the
// framework's layout helpers, effect helpers, weighted chooser, bounded stat, object pools and
// share service to work, and reports what they did in the run report's "framework" section.
#include <cstdint>

namespace engine {
class Scene;
}

namespace content {

/// `seed` seeds the chooser's draws, so its counts are the same for the same seed.
void BuildFrameworkShowcase(engine::Scene& scene, uint64_t seed);

}  // namespace content
