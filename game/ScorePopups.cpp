/*
 * Turns movements of the running mode's score into texts that rise and fade. OnFrame compares the
 * score with the last one it saw, hands the difference to Show and then ages the entries, so
 * several changes within one frame appear as one sum. Show takes the texts in turn, and a burst
 * longer than the list reuses the oldest. Entry i of m_live belongs to entry i of texts.
 */
#include "game/ScorePopups.h"

#include <string>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/GameController.h"
#include "game/GameVariables.h"
#include "game/QelTouchSlicer.h"

namespace {

int RunningScore(GameModes mode) {
    switch (mode) {
        case GameModes::Classic: return GameVariables::ClassicModeScore;
        case GameModes::Arcade: return GameVariables::ArcadeModeScore;
        case GameModes::Relax: return GameVariables::RelaxModeScore;
    }
    return 0;
}

}  // namespace

std::string ScorePopups::ChangeText(int change) {
    if (change == 0) return {};
    // A true minus sign reads better than a hyphen at this size.
    return change > 0 ? "+" + std::to_string(change) : "\u2212" + std::to_string(-change);
}

void ScorePopups::OnFirstFrame() {
    // A default entry is far older than `seconds`, so it stays idle until Show sets its age to 0.
    m_live.assign(texts.size(), {});
    for (const auto& ref : texts)
        if (engine::ui::Text* t = ref.Get()) t->color.a = 0;
}

void ScorePopups::Show(int change, engine::Vector2 viewport) {
    if (change == 0 || texts.empty()) return;
    // Also covers a call that comes before OnFirstFrame, when m_live is still empty.
    if (m_live.size() != texts.size()) m_live.assign(texts.size(), {});
    const size_t i = m_next;
    m_next = (m_next + 1) % texts.size();
    engine::ui::Text* text = texts[i].Get();
    if (!text) return;
    text->SetText(ChangeText(change));
    text->color = change > 0 ? gainColor : lossColor;
    m_live[i] = {0, viewport};
}

void ScorePopups::OnFrame() {
    // Only changes within a running round: the reset at a round's start is no loss.
    const GameController* round = GameController::GameControllerInstance.Get();
    const bool running = round && round->gameIsRunning;
    if (running) {
        const int score = RunningScore(round->gameModes);
        // The first running frame only records a baseline: 120 falling to 0 there shows nothing,
        // while 7 becoming 9 a frame later shows +2.
        if (m_watching && score != m_lastScore) {
            engine::Vector2 at{0.5f, 0.5f};
            const QelTouchSlicer* blade = QelTouchSlicer::currentSlicer.Get();
            const engine::Camera* camera = engine::Camera::Primary();
            if (blade && camera) {
                const engine::Vector3 v = camera->WorldToViewport(blade->transform().Position());
                // The lower limit at the top leaves room for the rise: 0.9 plus the default 0.08
                // ends at 0.98, still on screen.
                at = {glm::clamp(v.x, 0.05f, 0.95f), glm::clamp(v.y, 0.05f, 0.9f)};
            }
            Show(score - m_lastScore, at);
        }
        m_lastScore = score;
    }
    m_watching = running;

    for (size_t i = 0; i < m_live.size() && i < texts.size(); ++i) {
        Live& live = m_live[i];
        engine::ui::Text* text = texts[i].Get();
        // The age is tested before it grows, so the step that passes `seconds` still runs, with t
        // clamped to 1, and leaves the text at alpha 0.
        if (!text || live.age > seconds) continue;
        live.age += engine::Time::Delta();
        const float t = glm::clamp(live.age / seconds, 0.0f, 1.0f);
        // Opaque for the first 60 percent, then a straight fade: t = 0.8 gives 0.5.
        text->color.a = t < 0.6f ? 1 : 1 - (t - 0.6f) / 0.4f;
        if (engine::ui::UIRect* rect = text->sceneObject().Get<engine::ui::UIRect>()) {
            const engine::Vector2 p = live.from + engine::Vector2(0, riseViewport * t);
            rect->anchorLow = rect->anchorHigh = p;
        }
    }
}
