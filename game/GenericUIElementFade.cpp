#include "game/GenericUIElementFade.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"
#include "game/GameController.h"

void GenericUIElementFade::OnFirstFrame() {
    switch (GameController::GameControllerInstance->gameModes) {
        case GameModes::Classic:
            m_timerText->SetText("");
            FadeOutGoImageOnly();
            break;
        case GameModes::Arcade:
            m_timerText->SetText("60 SECONDS");
            FadeOutImages();
            break;
        case GameModes::Relax:
            m_timerText->SetText("90 SECONDS");
            FadeOutImages();
            break;
    }
}

void GenericUIElementFade::FadeOutImages() {
    StartRoutine(FadeRoundStartText(m_timerText->transform(), fadeOutDelayTime, fadeOutCompletedValue, fadeOutSpeed));
    // The start word waits for the round length to go, rather than sit under it.
    m_goText->SetEnabled(false);
    CallLater([go = m_goText] { if (go) go->SetEnabled(true); }, fadeOutDelayTime + fadeOutSpeed);
    FadeOutGoImageOnly();
}

void GenericUIElementFade::FadeOutGoImageOnly() {
    StartRoutine(FadeRoundStartText(m_goText->transform(), fadeOutDelayTimeForGoText, fadeOutCompletedValueForGoText,
                                    fadeOutSpeedForGoText));
}

engine::Routine GenericUIElementFade::FadeRoundStartText(engine::Transform& tm, float initFadeDelay, float aValue, float aTime) {
    // Held by handle across the waits: the text may go before its shrink ends.
    const engine::Ref<engine::SceneObject> text(tm.sceneObject());
    co_await engine::Wait::Seconds(initFadeDelay);
    float s = text->transform().LocalScale().x;
    float t = 0;
    while (true) {
        s = s + (aValue - s) * t;
        if (s <= 0.1f) s = 0;
        text->transform().SetLocalScale({s, s, s});
        t += engine::Time::Delta() / aTime;
        if (t >= 1) break;
        co_await engine::Wait::NextFrame();
    }
    // Even at scale 0 a text still leaves a speck of glyph behind.
    if (s == 0 && text)
        if (auto* shown = text->Get<engine::ui::Text>()) shown->SetEnabled(false);
}
