/*
 * Rewards several cuts made in quick succession. OnFrame runs the window down and clears the count
 * when it expires; CheckTimeAndRecordFruit raises the count for a cut, places the text and hands
 * over to ActivateAndTweenComboText, which adds the bonus to the current mode's score and shows
 * the number. The display is one canvas group whose alpha is driven by FadeComboText, so a new
 * fade first stops the running one.
 */
#include "game/FruitDestroyCombo.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/GameController.h"
#include "game/GameVariables.h"
#include "game/RoundStats.h"
#include "game/Tags.h"

void FruitDestroyCombo::OnCreate() {
    if (engine::SceneObject* number = engine::FindByTag(Tags::comboNumTag)) fruitComboNum = number->Get<engine::ui::Text>();
    comboTweenCanvasGroup = Get<engine::ui::CanvasGroup>();
    comboAnim = sceneObject().GetInChildren<engine::Animator>(true);
    // The first child is the part that moves; this object's own rectangle supplies the size that
    // its position is worked out from.
    if (transform().ChildCount() > 0) comboRect = transform().Child(0).sceneObject().Get<engine::ui::UIRect>();
    comboRectParent = Get<engine::ui::UIRect>();
}

void FruitDestroyCombo::OnFirstFrame() {
    // The field doubles as setting and countdown, so its starting value is saved here before
    // OnFrame begins to use it up.
    _internalComboTimerStartAmount = comboAmountOfTime;
    std::vector<engine::SceneObject*> anchors;
    engine::FindAllByTag(Tags::comboTextLocations, anchors);
    comboTextLocations.assign(anchors.begin(), anchors.end());
    StartRoutine(FadeComboText(0, 0, kFadeSeconds));
}

void FruitDestroyCombo::OnFrame() {
    // The frame that finds the window expired only refills it; the countdown goes on with the next
    // frame.
    if (comboAmountOfTime <= 0) {
        fruitDestroyedInTime = 0;
        comboAmountOfTime = _internalComboTimerStartAmount;
    } else {
        comboAmountOfTime -= engine::Time::Delta();
    }
}

void FruitDestroyCombo::CheckTimeAndRecordFruit(const engine::Vector3& fruitPosition) {
    if (comboAmountOfTime > 0) {
        fruitDestroyedInTime += 1;
        if (fruitDestroyedInTime >= kFirstComboCount) {
            SortDistanceToComboTextAnchorLocation(fruitPosition);
            // Relies on the sort just done: the front is the nearest anchor, and if even the front
            // is missing, all of them are.
            selectedComboTextPoint = comboTextLocations.empty() ? engine::Ref<engine::SceneObject>() : comboTextLocations.front();
            // Without an anchor the text stays where it was; the bonus still counts.
            if (engine::SceneObject* anchor = selectedComboTextPoint.Get()) SetComboTextToFruitPosition(anchor->transform().Position());
        }
    }
    ActivateAndTweenComboText();
}

void FruitDestroyCombo::ActivateAndTweenComboText() {
    // Each cut pays the running count, so five cuts in one window earn 3 + 4 + 5 = 12 extra
    // points. From the tenth cut on nothing more is added.
    if (fruitDestroyedInTime < kFirstComboCount || fruitDestroyedInTime > kLastComboCount) return;
    // The display is decoration: a missing part of it never costs the player the bonus.
    if (engine::Animator* anim = comboAnim.Get()) {
        baseStateInfo = anim->CurrentState();
        // The same hash serves as state and trigger; an animator already in that state is not
        // triggered again.
        if (baseStateInfo.stateHash != tweenHash) anim->SetTrigger(tweenHash);
    }
    if (const GameController* round = GameController::GameControllerInstance.Get()) {
        switch (round->gameModes) {
            case GameModes::Classic: GameVariables::ClassicModeScore += fruitDestroyedInTime; break;
            case GameModes::Arcade: GameVariables::ArcadeModeScore += fruitDestroyedInTime; break;
            case GameModes::Relax: GameVariables::RelaxModeScore += fruitDestroyedInTime; break;
        }
        ++RoundStats::combos;
        RoundStats::comboBonus += fruitDestroyedInTime;
    }
    // A fade still in progress would write the same alpha as the new one, and the two would fight
    // over it.
    StopAllRoutines();
    StartRoutine(FadeComboText(0, 1, kFadeSeconds));
    if (engine::ui::Text* number = fruitComboNum.Get()) number->SetText(std::to_string(fruitDestroyedInTime));
    CallLater([this] { DeactivateComboText(); }, kShowSeconds);
}

void FruitDestroyCombo::DeactivateComboText() {
    StopAllRoutines();
    StartRoutine(FadeComboText(0, 0, kFadeSeconds));
}

engine::Routine FruitDestroyCombo::FadeComboText(float initFadeDelay, float aValue, float aTime) {
    co_await engine::Wait::Seconds(initFadeDelay);
    // Starts from the alpha of the moment, so a fade that replaces a half-finished one goes on
    // without a jump.
    const float a0 = comboTweenCanvasGroup->alpha;
    float t = 0;
    while (true) {
        float alpha = a0 + (aValue - a0) * t;
        // The loop leaves at t >= 1 without writing the target itself. At 60 frames a second and
        // 0.5 s, t grows by 1/30 a frame, so a fade-out from 1 computes about 0.03 near its end;
        // this cut-off makes that a full 0.
        if (alpha <= 0.1f) alpha = 0;
        comboTweenCanvasGroup->alpha = alpha;
        t += engine::Time::Delta() / aTime;
        if (t >= 1) break;
        co_await engine::Wait::NextFrame();
    }
}

void FruitDestroyCombo::SortDistanceToComboTextAnchorLocation(const engine::Vector3& posOfFruit) {
    // Missing anchors sort last, which keeps the order strict (equal-to-anything is not).
    auto distance = [&](const engine::Ref<engine::SceneObject>& anchor) {
        const engine::SceneObject* o = anchor.Get();
        // A real distance is never negative, so -1 can stand for a missing anchor without being
        // mistaken for one.
        return o ? glm::distance(o->transform().Position(), posOfFruit) : -1.0f;
    };
    std::sort(comboTextLocations.begin(), comboTextLocations.end(), [&](const auto& a, const auto& b) {
        const float da = distance(a), db = distance(b);
        if (db < 0) return da >= 0;
        return da >= 0 && da < db;
    });
}

void FruitDestroyCombo::SetComboTextToFruitPosition(const engine::Vector3& aPos) {
    const engine::Camera* camera = engine::Camera::Primary();
    if (!camera || !comboRect || !comboRectParent) return;
    const engine::Vector3 viewport = camera->WorldToViewport({aPos.x, aPos.y, 0});
    const engine::Vector2 size = comboRectParent->RectSize();
    // Shifts the origin from the corner to the centre: at viewport x 0.75 and a width of 1920 the
    // offset is 1440 - 960 = 480.
    comboRect->offset = {viewport.x * size.x - size.x / 2, viewport.y * size.y - size.y / 2};
}
