#include "game/FrenzyEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/render/Renderers.h"
#include "game/LauncherController.h"
#include "game/CutEffectPool.h"
#include "game/GameController.h"
#include "game/SpriteAlphaFade.h"
#include "shell/ComfortSettings.h"

void FrenzyEffect::OnCreate() {
    if (engine::SceneObject* particles = frenzyParticleSystem.Get()) WakeUnplayed(*particles);
}

void FrenzyEffect::StartEffect() {
    frenzyEffectIsOn = true;
    // The flashing sprite is dressing: without it the salvos and the end still run.
    if (engine::Sprite* sprite = changingColorSprite.Get()) sprite->color = startAndEndColor;
    if (ComfortSettings::ReduceFlashingAndShake()) {
        // Fewer, slower steps over the same stretch: a calmer cycle must not flash for longer.
        const auto steps = static_cast<int32_t>(std::lround(loopThruColorAmt * kColorStepSeconds / kCalmColorStepSeconds));
        StartRoutine(CycleColors(std::max<int32_t>(steps, loopThruColorAmt > 0 ? 1 : 0), kCalmColorStepSeconds, kCalmMaxTintAlpha));
    } else {
        StartRoutine(CycleColors(loopThruColorAmt, kColorStepSeconds, kMaxTintAlpha));
    }
    StartRoutine(SalvoAndFade(Banner(), 0, 1, textFadeInSpeed));
    CallLater([this] { StartFrenzyParticleEffect(); }, textFadeInSpeed);
    EndEffect();
}

void FrenzyEffect::EndEffect() { StartRoutine(SalvoAndFade(Banner(), textFreezeDuration, 0, textFadeOutSpeed)); }

void FrenzyEffect::StartFrenzyParticleEffect() {
    // The end is scheduled even without particles, so the effect can never stay on.
    if (engine::SceneObject* particles = frenzyParticleSystem.Get()) particles->SetActive(true);
    CallLater([this] { EndFrenzyParticleEffect(); }, psDuration + textFreezeDuration + 1);
}

void FrenzyEffect::EndFrenzyParticleEffect() {
    frenzyEffectIsOn = false;
    if (engine::SceneObject* particles = frenzyParticleSystem.Get()) particles->SetActive(false);
}

engine::Routine FrenzyEffect::CycleColors(int32_t steps, float step, float maxAlpha) {
    for (int32_t i = 0; i < steps && !GameController::RoundIsOver(); ++i) {
        co_await engine::Wait::Seconds(step);
        if (GameController::RoundIsOver()) break;  // no flashing behind the game-over page
        if (!randomBgColorsForFrenzyMode.empty()) {
            if (backgroundColorCount < 0 || backgroundColorCount >= static_cast<int32_t>(randomBgColorsForFrenzyMode.size()))
                backgroundColorCount = 0;
            if (engine::Sprite* sprite = changingColorSprite.Get()) {
                engine::Color c = randomBgColorsForFrenzyMode[static_cast<size_t>(backgroundColorCount)];
                c.a = std::min(c.a, maxAlpha);
                sprite->color = c;
            }
            ++backgroundColorCount;
        }
        co_await engine::Wait::NextFrame();
    }
    // The last colour stays a full step too: going back to rest is a change as well.
    if (!GameController::RoundIsOver()) co_await engine::Wait::Seconds(step);
    if (engine::Sprite* sprite = changingColorSprite.Get()) sprite->color = startAndEndColor;
}

engine::Routine FrenzyEffect::SalvoAndFade(engine::Ref<engine::Sprite> sprite, float delay, float target, float duration) {
    co_await engine::Wait::Seconds(delay);
    if (LauncherController* launches = LauncherController::LaunchControllerInstance.Get())
        launches->RequestFruitSalvoFromSide(launches->sideLauncherSalvoAmount);
    co_await FadeSpriteAlpha(sprite, target, duration);
}

engine::Ref<engine::Sprite> FrenzyEffect::Banner() const {
    return frenzyScreenSprites.empty() ? engine::Ref<engine::Sprite>() : frenzyScreenSprites.front();
}
