#pragma once
// Programming errors on the engine's interface (a stale handle, an index out of range): a
// Debug build stops at once, with the message and the caller's place, so that the fault is
// found where it is made; a Release build logs the first one of each place and goes on.
#include <source_location>
#include <string_view>

namespace engine {

/// Reports misuse described by `what`. Returns only in Release builds.
void Misuse(std::string_view what, std::source_location where = std::source_location::current());

}  // namespace engine
