/*
 * Steps a sprite's alpha along a straight line from a coroutine, one write per frame.
 */
#include "game/SpriteAlphaFade.h"

#include "engine/Time.h"
#include "engine/render/Renderers.h"

engine::Routine FadeSpriteAlpha(engine::Ref<engine::Sprite> sprite, float target, float duration) {
    engine::Color colour = sprite->color;
    const float a0 = colour.a;
    float t = 0;
    while (true) {
        colour.a = a0 + (target - a0) * t;
        if (colour.a <= 0.1f) colour.a = 0;
        sprite->color = colour;
        t += engine::Time::Delta() / duration;
        // Leaves before t = 1 is written: from 1 to 0 over one second at 0.25 s a frame, the last
        // value is 0.25.
        if (t >= 1) break;
        co_await engine::Wait::NextFrame();
    }
}
