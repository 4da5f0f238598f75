#pragma once
// Where one UI object lands on the screen, laid out as the frame's UI layout lays it out.
// A canvas is drawn over the view with screen pixels as its world units, so a UI object's world
// position is the screen point of its pivot (z = 0).
#include "engine/ui/UILayout.h"

namespace engine::ui {

/// The object's screen rectangle and its pivot's screen point. False when it is not inside an
/// active root canvas (then both are left alone).
bool PlaceOnScreen(const SceneObject& object, Rect& screen, Vector2& pivot);

/// The pivot's screen point; (0, 0) outside a canvas.
Vector2 ScreenPosition(const UIRect& rect);
/// The same point as a world position.
Vector3 WorldPosition(const UIRect& rect);

}  // namespace engine::ui
