#pragma once
// The game's start in a benchmark's engine, as the program makes it: the random source seeded
// with the run's seed, then the content registered.
#include "content/Content.h"
#include "engine/Random.h"

namespace bench {

inline void StartGame(const content::GameOptions& options) {
    engine::Random::Seed(options.seed);
    content::RegisterContent(options);
}

}  // namespace bench
