#pragma once
// A player's tap on the UI: the mouse pressed and released over an element as it is laid out.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/UILayout.h"

namespace testsupport {

/// The centre of a live UI object on the screen; false when it is not laid out this frame.
inline bool ScreenCentre(engine::Engine& e, const engine::SceneObject& target, engine::Vector2& at) {
    engine::ui::UILayout layout;
    layout.Build(e);
    for (size_t c = 0; c < layout.CanvasCount(); ++c)
        for (const engine::ui::UIElement& el : layout.Canvases()[c].elements)
            if (el.object == &target) {
                at = {el.screen.x + el.screen.width / 2, el.screen.y + el.screen.height / 2};
                return true;
            }
    return false;
}

/// Presses and releases the mouse at a screen point, a frame each.
inline void Tap(engine::Engine& e, engine::Vector2 at) {
    e.inputDevice().PressMouse(at);
    e.Frame();
    e.inputDevice().ReleaseMouse(at);
    e.Frame();
}

/// Taps the centre of a UI object; a test failure when it is not laid out.
inline void Tap(engine::Engine& e, const engine::SceneObject& target) {
    engine::Vector2 at;
    if (!ScreenCentre(e, target, at)) {
        ADD_FAILURE() << target.name() << " is not laid out";
        return;
    }
    Tap(e, at);
}

}  // namespace testsupport
