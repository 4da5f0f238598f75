/*
 * Runs a freeze as a chain of delayed steps that begins in StartEffect. Banner and border start
 * fading in at once; snow and slow time follow when the banner's fade-in time has passed.
 * StartSnowEffect then books both the end of the snow and the return to normal speed.
 */
#include "game/FreezeEffect.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/render/Renderers.h"
#include "game/CutEffectPool.h"
#include "game/SpriteAlphaFade.h"

void FreezeEffect::OnCreate() {
    instance = this;
    if (engine::SceneObject* snow = snowEffect.Get()) WakeUnplayed(*snow);
}

void FreezeEffect::StartEffect() {
    freezeEffectIsOn = true;
    StartRoutine(Fade(Sprite(0), 0, 1, textFadeInSpeed));
    CallLater([this] { StartSnowEffect(); }, textFadeInSpeed);
    CallLater([this] { StartTimeSlowdownEffect(); }, textFadeInSpeed);
    StartRoutine(Fade(Sprite(1), 0, 1, borderFadeInSpeed));
    // Called straight away because it only books the fade-outs; their delays count from here, not
    // from the end of the fade-in.
    EndEffect();
}

void FreezeEffect::EndEffect() {
    StartRoutine(Fade(Sprite(0), textFreezeDuration, 0, textFadeOutSpeed));
    StartRoutine(Fade(Sprite(1), borderFreezeDuration, 0, borderFadeOutSpeed));
}

void FreezeEffect::StartSnowEffect() {
    // The ends are scheduled even without snow, so game time always comes back to speed.
    if (engine::SceneObject* snow = snowEffect.Get()) snow->SetActive(true);
    // With textFadeInSpeed 0.5 and borderFreezeDuration 5, both ends come 6 after the snow starts,
    // which is 6.5 after StartEffect.
    CallLater([this] { EndSnowEffect(); }, borderFreezeDuration + 1);
    CallLater([this] { EndTimeSlowDownEffect(); }, borderFreezeDuration + 1);
}

void FreezeEffect::StartTimeSlowdownEffect() { engine::Time::SetScale(kSlowTimeScale); }

void FreezeEffect::EndSnowEffect() {
    if (engine::SceneObject* snow = snowEffect.Get()) snow->SetActive(false);
}

void FreezeEffect::EndTimeSlowDownEffect() {
    engine::Time::SetScale(1);
    freezeEffectIsOn = false;
}

engine::Routine FreezeEffect::Fade(engine::Ref<engine::Sprite> sprite, float delay, float target, float duration) {
    co_await engine::Wait::Seconds(delay);
    co_await FadeSpriteAlpha(sprite, target, duration);
}

engine::Ref<engine::Sprite> FreezeEffect::Sprite(size_t index) const {
    // A list with fewer than two sprites yields an empty reference instead of a read past the end.
    return index < freezeScreenSprites.size() ? freezeScreenSprites[index] : engine::Ref<engine::Sprite>();
}
