#pragma once
// Registers the game's scenes and templates with the running engine (the build list).
#include <cstdint>
#include <string>
#include <string_view>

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

/// Where generated content is kept between launches (empty: nowhere), and whether the run is
/// headless: neither heard nor drawn, so clips keep only their lengths and meshes read from the
/// disk only what play needs of them. Call on the main thread before any generation.
void ConfigureGeneratedContent(const std::string& dataFolder, bool headless);

/// Generates the sounds and the background that the scene named `startScene` (empty: the first of the build list)
/// and the shell build on their first frame, so that a caller can do it while the window opens.
/// Needs no engine and may run on any thread; the scene build then finds them made.
void PregenerateStartAssets(std::string_view startScene);

}  // namespace content
