#pragma once
// Work handed to the main thread by other threads; it runs at the start of the next frame.
#include <functional>

namespace engine::MainThread {

/// Safe from any thread.
void Post(std::function<void()> work);
/// Runs what was posted so far (the frame loop calls it once per frame).
void RunPosted();

}  // namespace engine::MainThread
