#pragma once
// Whether the desktop pointer is drawn over the window. The game hides it while the blade is the
// pointer; backends without a drawn pointer ignore it. Main thread only.
namespace engine::Cursor {

/// True at start.
bool Visible();
void SetVisible(bool visible);

}  // namespace engine::Cursor
