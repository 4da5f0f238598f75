#pragma once
// The alpha fade that the power-up banners and borders share.
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Sprite;
}

/// Fades the sprite's alpha from its current value towards `target` over `duration` seconds of
/// game time, one step per frame starting now; the last step falls short of t = 1, and an
/// alpha of 0.1 or less snaps to 0. Run it as a routine of the component that owns the effect.
engine::Routine FadeSpriteAlpha(engine::Ref<engine::Sprite> sprite, float target, float duration);
