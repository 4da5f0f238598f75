#pragma once
// What dresses an arena scene beyond its round: the background the player chose, tilting with
// the device; the camera's response to bomb hits; the menu's background selector.
#include "engine/Math.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

/// Depth of the arena background. Cut pieces also fly away from the camera, up to 35 units per
/// second, and the background tilts: this far back neither reaches it while on screen.
inline constexpr float kArenaBackgroundZ = 100;

/// The arena background at depth z, filling the arena camera's view (SceneParts.h) with room for
/// its tilt: the stored background (SelectDojoBackground), leaning with the device
/// (BGAccelerometer). Backgrounds are painted the first time they are shown.
engine::SceneObject& AddArenaBackground(engine::Scene& scene, float z = kArenaBackgroundZ);

/// Paints the background the player chose last, ready for the next AddArenaBackground that
/// shows it. Needs no engine and may run on any thread (start-up does it while the window opens).
void PregenerateStoredBackground();
/// The background the player chose last, read from the preference store. Main thread.
int StoredBackgroundKind();
/// Paints background `kind` ahead, as plain data. Any thread.
void PregenerateBackground(int kind);
/// Hands one background painted ahead to its texture; false when none is waiting. Main thread.
bool TakeBackgroundMadeAhead();

/// The bomb hits' camera shake and colour fringe on an arena camera (DestroyBombOrPowerUp finds
/// them on the main camera).
void AddImpactFeedback(engine::SceneObject& camera);

/// Two small buttons in the bottom-right corner that step through the backgrounds
/// (UIDojoSelector), with an event system when the scene has none yet.
engine::SceneObject& AddDojoSelector(engine::Scene& scene);
/// Canvas pixels the selector and its caption take from the bottom-right corner.
engine::Vector2 DojoSelectorCorner();

}  // namespace content
