#pragma once
// Fader plumbing for a scene: on its first frame it makes sure the screen fader and the fade
// overlay exist, so every scene that carries a caller can fade out of itself.
#include "engine/Component.h"

class FaderCaller : public engine::Component {
protected:
    void OnFirstFrame() override;
};
