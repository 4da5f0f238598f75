#include "game/SplatterFade.h"

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/render/Renderers.h"

void SplatterFade::OnFirstFrame() {
    splatterQuadRenderer = sceneObject().GetInChildren<engine::MeshRenderer>();
    engine::Destroy(sceneObject(), timeBeforeFadeStarts + kFadeAndRemoveSeconds);
    StartRoutine(Fade());
}

// The tint fades, not a copy of the material: every splatter of a kind shares one.
engine::Routine SplatterFade::Fade() {
    co_await engine::Wait::Seconds(timeBeforeFadeStarts);
    engine::Color tint = splatterQuadRenderer->tint;
    const float a0 = tint.a;
    float t = 0;
    while (t < 1) {
        tint.a = a0 + (0 - a0) * t;
        splatterQuadRenderer->tint = tint;
        t += engine::Time::Delta();
        co_await engine::Wait::NextFrame();
    }
}
