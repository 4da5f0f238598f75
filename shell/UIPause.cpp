/*
 * Fills the page each time it activates and answers its buttons by name. The static m_paused picks
 * between pause and game over, so it has to be set before OnActivate runs: title, resume button
 * and round results all depend on it. OnLateFrame drives the page and times the results' pop in
 * real seconds. Buttons that leave the page act on SettingsAndPauseMenu first and then pop the
 * page from UIHandler.
 */
#include "shell/UIPause.h"

#include <algorithm>
#include <string>

#include "core/theLocalizer.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "game/GameVariables.h"
#include "services/ZvAdsHandler.h"
#include "shell/ComfortSettings.h"
#include "shell/SettingsAndPauseMenu.h"
#include "shell/ZvMusicSave.h"
#include "ui/UIHandler.h"
#include "ui/UIMovHelper.h"

namespace {

void SetText(const engine::Ref<engine::ui::Text>& text, std::string value) {
    if (engine::ui::Text* t = text.Get()) t->SetText(std::move(value));
}

void ShowObject(const engine::Ref<engine::SceneObject>& object, bool show) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(show);
}

// The localizer's text when it has one, so the page reads the same without a localizer.
std::string Localized(const char* key, const char* fallback) {
    std::string text = theLocalizer::Text(key);
    return text.empty() ? fallback : text;
}

}  // namespace

void UIPause::OnActivate() {
    SetText(m_scoreText, std::to_string(static_cast<int32_t>(GameVariables::Experience)));
    SetText(m_levelText, std::to_string(GameVariables::Level()));
    UpdateMarkers();
    if (ZvAdsHandler::bInstalled)
        if (ZvAdsHandler* ads = ZvAdsHandler::Instance()) ads->ShowInterstitial(true, false);
    SetText(m_titleText, m_paused ? Localized("PAUSE_TITLE", kPausedTitle) : Localized("GAMEOVER_TITLE", kGameOverTitle));
    ShowObject(m_exitButttonObj, m_paused);
    ShowResults();
}

void UIPause::ShowResults() {
    m_openedAt = engine::Time::RealSeconds();
    // Set before the early return below, because the level bar shows for a pause as well.
    if (engine::ui::UIRect* fill = m_levelBarFill.Get()) fill->anchorHigh.x = GameVariables::LevelProgress();
    const GameVariables::RoundResult& round = GameVariables::LastRound;
    // A stored result alone is not enough: during a pause it stays hidden.
    const bool show = !m_paused && round.stored;
    ShowObject(m_resultsObj, show);
    if (!show) return;
    SetText(m_roundScoreText, "SCORE " + std::to_string(round.score));
    SetText(m_bestText, "BEST " + std::to_string(round.best));
    std::string moment = round.newBest ? "NEW BEST!" : "";
    // The two spaces separate the parts only when both apply: "NEW BEST!  LEVEL UP!". With
    // neither, the text is set empty, which clears the moment of an earlier round.
    if (round.levelUp) moment += std::string(moment.empty() ? "" : "  ") + "LEVEL UP!";
    SetText(m_momentText, moment);
}

void UIPause::OnDeactivate() {
    if (!ZvMusicSave::SoundIsOn) engine::Audio::SetPaused(true);
}

void UIPause::Enable(bool bEnable) {
    UIPage::Enable(bEnable);
    // Disabling does not simply resume: with sound off the audio stays paused.
    engine::Audio::SetPaused(bEnable || !ZvMusicSave::SoundIsOn);
}

void UIPause::OnLateFrame() {
    // The moment pops in real time: the round is paused under the page.
    if (engine::ui::Text* moment = m_momentText.Get()) {
        const float t = std::clamp(static_cast<float>(engine::Time::RealSeconds() - m_openedAt) / 0.4f, 0.0f, 1.0f);
        // Eases out from 1.6 to 1 in 0.4 s: halfway, at 0.2 s, t is 0.5 and the scale 1 + 0.6 *
        // 0.25 = 1.15. The clamp on t holds it at 1 afterwards.
        const float s = 1 + 0.6f * (1 - t) * (1 - t);
        moment->transform().SetLocalScale({s, s, 1});
    }
    // Shown at once: at time scale 0 the page's fade would never move.
    if (IsEnabled()) {
        m_fTransitionFactor = 1;
        for (const auto& ref : m_moveUIs)
            if (UIMovHelper* mov = ref.Get()) mov->m_fTransitionFactor = 1;
    }
    // Called here because OnFrame is overridden empty, and after the factors are set so that this
    // update already works with the full values.
    UpdatePage();
}

void UIPause::OnButtonClicked(engine::ui::Button& button) {
    UIPage::OnButtonClicked(button);
    const std::string& name = button.name();
    SettingsAndPauseMenu* menu = SettingsAndPauseMenu::instance.Get();
    if (name == "ExitButton") {
        // Resumes the panel with the pause, as the pause button brought both.
        if (menu && menu->isPaused) menu->CallPauseAndMenu();
        if (UIHandler* pages = UIHandler::I().Get()) pages->PopMenu();
    } else if (name == "HomeButton") {
        // Without a menu nothing could load the next scene, so the page stays open instead of
        // closing over the round.
        if (!menu) return;
        menu->FaderLoadMainMenu();
        if (UIHandler* pages = UIHandler::I().Get()) pages->PopMenu();
    } else if (name == "ReplayButton") {
        if (!menu) return;
        menu->FaderReloadLevel();
        if (UIHandler* pages = UIHandler::I().Get()) pages->PopMenu();
    } else if (name == "MusicButton") {
        ZvMusicSave::ToggleMusic();
        // The menu puts the new switch into effect; without one only the stored switch and the
        // marker change.
        if (menu) menu->ApplyMusicSwitch();
        UpdateMarkers();
    } else if (name == "SoundButton") {
        ZvMusicSave::ToggleSound();
        // The page keeps everything paused while it is up; closing it resumes what sound allows.
        if (!ZvMusicSave::SoundIsOn) engine::Audio::SetPaused(true);
        UpdateMarkers();
    } else if (name == "CalmButton") {
        ComfortSettings::ToggleReduceFlashingAndShake();
        UpdateMarkers();
    }
}

void UIPause::UpdateMarkers() {
    ShowObject(m_musicOff, !ZvMusicSave::MusicIsOn);
    ShowObject(m_soundOff, !ZvMusicSave::SoundIsOn);
    ShowObject(m_calmOff, !ComfortSettings::ReduceFlashingAndShake());
}
