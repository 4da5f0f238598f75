#pragma once
// The screen's size in pixels and the listeners told when it changes (a window resized, a phone
// turned). Backends report a change with NotifyResized; listeners run on the main thread, at
// once, from inside the backend's event handling.
#include <functional>

namespace engine::Screen {

/// The running engine's screen size; 0 without an engine.
int Width();
int Height();

using ResizeListener = std::function<void(int width, int height)>;
/// Returns an id for RemoveResizeListener; ids are never reused.
int AddResizeListener(ResizeListener listener);
void RemoveResizeListener(int id);
/// Called by backends after their size changed; tells every listener once.
void NotifyResized(int width, int height);

}  // namespace engine::Screen
