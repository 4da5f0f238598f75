#include "game/TwoTimesScoreEffect.h"

#include "engine/SceneObject.h"
#include "game/BannerWords.h"

void TwoTimesScoreEffect::OnCreate() {
    if (engine::SceneObject* text = twoTimesScoreText.Get()) text->SetActive(false);
}

void TwoTimesScoreEffect::StartEffect() {
    twoTimesScoreIsOn = true;
    // The end is scheduled even without a display, so the effect can never stay on.
    if (engine::SceneObject* text = twoTimesScoreText.Get()) text->SetActive(true);
    if (BannerWords* words = banner.Get()) words->Show();
    StartRoutine(EndAfterDuration());
}

engine::Routine TwoTimesScoreEffect::EndAfterDuration() {
    co_await engine::Wait::Seconds(kDurationSeconds);
    if (engine::SceneObject* text = twoTimesScoreText.Get()) text->SetActive(false);
    twoTimesScoreIsOn = false;
}
