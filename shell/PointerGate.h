#pragma once
// Pointer input reaches the arena and the pages only once the player can see them: while a fade
// overlay still hides the scene, a stroke or a click would act on something not yet on screen.
namespace PointerGate {

/// Darkest overlay alpha above which the scene counts as hidden.
inline constexpr float kMaxCoverAlpha = 0.5f;

/// How dark the fade overlays make the screen now: 0 clear .. 1 black.
float CoverAlpha();
/// The scene shows through the overlays well enough to be played.
inline bool SceneVisible() { return CoverAlpha() <= kMaxCoverAlpha; }
/// Lets the UI's event system dispatch only while the scene is visible.
void Apply();

}  // namespace PointerGate
