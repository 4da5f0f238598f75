#include "game/SplatterFade.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Renderers.h"
#include "game/CutEffectPool.h"

void SplatterFade::OnActivate() {
    if (shapes.empty()) return;
    engine::MeshRenderer* quad = sceneObject().GetInChildren<engine::MeshRenderer>();
    if (!quad) return;
    quad->material = shapes[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(shapes.size())))];
    // Half the time turned end over end: the streak keeps the stroke's line, the outline differs.
    if (engine::Random::Range(0, 2) == 1) quad->transform().Rotate({0, 0, 180});
}

void SplatterFade::WearLook(size_t i) {
    if (shapes.empty()) return;
    if (engine::MeshRenderer* quad = sceneObject().GetInChildren<engine::MeshRenderer>(true))
        quad->material = shapes[i % shapes.size()];
}

void SplatterFade::Begin() {
    if (m_begun) return;
    m_begun = true;
    splatterQuadRenderer = sceneObject().GetInChildren<engine::MeshRenderer>();
    CutEffectPool::Remove(sceneObject(), timeBeforeFadeStarts + kFadeAndRemoveSeconds);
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
