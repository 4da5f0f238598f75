#pragma once
// The "shell" section of the run report: scene, pages, pause state and the sound switches.
#include <nlohmann/json.hpp>

namespace content {

/// active_scene, page_stack (page type names, bottom first), enabled_pages (highest drawing order
/// first), paused, time_scale, pause_title, sound_on, music_on.
nlohmann::json ShellReport();

}  // namespace content
