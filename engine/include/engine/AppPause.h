#pragma once
// The application's pause notification: true when it goes to the background (minimised, focus
// lost, a phone call), false when it comes back. Ads and services listen to it; backends and
// tests announce it. Listeners run on the main thread, in the order they were added.
#include <functional>

namespace engine::App {

using PauseListener = std::function<void(bool paused)>;

/// Returns an id for RemovePauseListener.
int OnPause(PauseListener listener);
void RemovePauseListener(int id);
/// Tells every listener, once per change; repeating the current state does nothing.
void NotifyPause(bool paused);
bool IsPaused();

}  // namespace engine::App
