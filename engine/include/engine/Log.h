#pragma once
// The debug log: plain lines on standard error, switchable off as a whole.
#include <functional>
#include <string_view>

namespace engine::Log {

enum class Level { Info, Warning, Error };

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);

/// The game loader switches logging off at start-up; errors are still shown on standard error.
void SetEnabled(bool enabled);
bool Enabled();

/// Tests capture lines here; an empty function restores standard error. Called on the logging thread.
void SetSink(std::function<void(Level, std::string_view)> sink);

}  // namespace engine::Log
