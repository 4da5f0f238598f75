#include "game/SplatterFade.h"

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/render/Renderers.h"

void SplatterFade::Start() {
    splatterQuadRenderer = gameObject().GetComponentInChildren<engine::MeshRenderer>();
    engine::Destroy(gameObject(), timeBeforeFadeStarts + kFadeAndRemoveSeconds);
    StartRoutine(Fade());
}

engine::Routine SplatterFade::Fade() {
    co_await engine::Wait::Seconds(timeBeforeFadeStarts);
    engine::Color colour = splatterQuadRenderer->material().color();
    const float a0 = colour.a;
    float t = 0;
    while (t < 1) {
        colour.a = a0 + (0 - a0) * t;
        splatterQuadRenderer->material().SetColor(colour);
        t += engine::Time::DeltaTime();
        co_await engine::Wait::NextFrame();
    }
}
