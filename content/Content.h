#pragma once
// Registers the game's scenes and templates with the running engine (the build list).
#include <string>

namespace content {

struct GameOptions {
    /// The built-in player plays the round (or picks autoplayMode in the main menu).
    bool autoplay = false;
    std::string autoplayMode = "Arcade";
};

void RegisterContent(const GameOptions& options = {});

}  // namespace content
