#pragma once
// The run report (--report FILE): JSON written at exit with the engine's own figures and the
// sections that game code adds.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine::Report {

/// Adds or replaces a section; `fill` runs when the report is built, on the main thread.
void SetSection(std::string name, std::function<nlohmann::json()> fill);
void RemoveSection(const std::string& name);
/// frames, game_time, real_time, active_scene and every section.
nlohmann::json Build();
/// Writes Build() to a file; false with an error text when the file cannot be written.
bool Write(const std::string& path, std::string& error);

}  // namespace engine::Report
