#pragma once
// Registers the game's scenes and templates with the running engine (the build list).
#include <cstdint>
#include <string>

namespace content {

struct GameOptions {
    /// The built-in player plays the round (or picks autoplayMode in the main menu).
    bool autoplay = false;
    std::string autoplayMode = "Arcade";
    /// Seeds the built-in player's own choices.
    uint64_t seed = 0;
};

/// Also adds the "game" section to the run report and, with autoplay, puts the built-in
/// player into every scene that loads.
void RegisterContent(const GameOptions& options = {});

}  // namespace content
