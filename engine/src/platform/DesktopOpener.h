#pragma once
// Hands a web address or a file to the desktop's opener (xdg-open), without a shell.
#include <string>

namespace engine::platform {

/// Starts xdg-open with `target` as its one argument and returns at once. False when no process
/// could be started; whether the opener then found a program is not known here.
bool OpenWithDesktopOpener(const std::string& target);

}  // namespace engine::platform
