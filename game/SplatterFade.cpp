#include "game/SplatterFade.h"

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/render/Renderers.h"

void SplatterFade::OnFirstFrame() {
    splatterQuadRenderer = sceneObject().GetInChildren<engine::MeshRenderer>();
    engine::Destroy(sceneObject(), timeBeforeFadeStarts + kFadeAndRemoveSeconds);
    StartRoutine(Fade());
}

engine::Routine SplatterFade::Fade() {
    co_await engine::Wait::Seconds(timeBeforeFadeStarts);
    engine::Color colour = splatterQuadRenderer->OwnMaterial().color();
    const float a0 = colour.a;
    float t = 0;
    while (t < 1) {
        colour.a = a0 + (0 - a0) * t;
        splatterQuadRenderer->OwnMaterial().SetColor(colour);
        t += engine::Time::Delta();
        co_await engine::Wait::NextFrame();
    }
}
