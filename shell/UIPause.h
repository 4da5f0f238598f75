#pragma once
// The pause page, which is also the game-over page: title, experience and level, the sound and
// music switches, the "reduce flashing and shake" switch, replay, home and (for a pause) resume. It opens fully shown at once, also at
// time scale 0, and pauses all audio while it is enabled.
#include "engine/Ref.h"
#include "engine/ui/UI.h"
#include "ui/UIPage.h"

class UIPause : public UIPage {
public:
    engine::Ref<engine::SceneObject> m_musicOff;  // shown while music is off
    engine::Ref<engine::SceneObject> m_soundOff;  // shown while sound is off
    engine::Ref<engine::SceneObject> m_calmOff;   // shown while "reduce flashing and shake" is off
    engine::Ref<engine::ui::Text> m_titleText;
    engine::Ref<engine::ui::Text> m_levelText;
    engine::Ref<engine::ui::Text> m_scoreText;  // the experience
    engine::Ref<engine::SceneObject> m_exitButttonObj;  // the resume button
    // The round's results, shown at game over only; the level bar shows at both.
    engine::Ref<engine::SceneObject> m_resultsObj;
    engine::Ref<engine::ui::Text> m_roundScoreText;  // "SCORE n"
    engine::Ref<engine::ui::Text> m_bestText;        // "BEST n"
    engine::Ref<engine::ui::Text> m_momentText;      // "NEW BEST!", "LEVEL UP!" or nothing
    engine::Ref<engine::ui::UIRect> m_levelBarFill;  // stretched from the left by the level's progress

    /// True when the page is shown for a pause, false for game over.
    static inline bool m_paused = false;

    static constexpr const char* kPausedTitle = "PAUSED";
    static constexpr const char* kGameOverTitle = "GAMEOVER";

    void Enable(bool bEnable) override;
    /// "ExitButton" resumes, "HomeButton" and "ReplayButton" leave the round, "MusicButton" and
    /// "SoundButton" flip the switches, "CalmButton" the stored "reduce flashing and shake" switch.
    void OnButtonClicked(engine::ui::Button& button) override;

protected:
    /// Each opening: texts, switch markers, title and resume button.
    void OnActivate() override;
    void OnDeactivate() override;
    /// The page's update moves to OnLateFrame.
    void OnFrame() override {}
    void OnLateFrame() override;

private:
    void UpdateMarkers();
    void ShowResults();
    double m_openedAt = 0;  // real seconds, for the results' pop
};
