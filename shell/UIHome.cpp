/*
 * Answers the home page's buttons by name and keeps the sound-off marker in step with the switch
 * in ZvMusicSave. The promotion banner is shown when the page activates and hidden when it is
 * disabled. Quitting tries the scene's menu first, then the screen fader, and quits directly when
 * neither exists.
 */
#include "shell/UIHome.h"

#include "core/ZvHelper.h"
#include "engine/Platform.h"
#include "engine/SceneObject.h"
#include "engine/audio/Audio.h"
#include "shell/PlayerNotice.h"
#include "shell/ScreenFaderSingleton.h"
#include "shell/SettingsAndPauseMenu.h"
#include "shell/ZvMusicSave.h"
#include "ui/UIZvCrossPromotionBanner.h"

void UIHome::OnActivate() {
    UpdateMarker();
    UIZvCrossPromotionBanner::ShowCrossPromotion(engine::Vector3{0, 0, 0});
}

void UIHome::Enable(bool bEnable) {
    UIPage::Enable(bEnable);
    if (!bEnable) UIZvCrossPromotionBanner::HideCrossPromotion();
}

void UIHome::OnDeactivate() {
    // Handles the muted case only; with sound on, the audio's pause state is left as it is.
    if (!ZvMusicSave::SoundIsOn) engine::Audio::SetPaused(true);
    UpdateMarker();
}

void UIHome::OnButtonClicked(engine::ui::Button& button) {
    UIPage::OnButtonClicked(button);
    const std::string& name = button.name();
    if (name == "SoundButton") {
        ZvMusicSave::ToggleSound();
        // Nothing else would bring the menu's sound back, so switching on resumes it here.
        engine::Audio::SetPaused(!ZvMusicSave::SoundIsOn);
        UpdateMarker();
    } else if (name == "RateButton") {
        PlayerNotice::IfLinkFailed(Zv::ZvHelper::RateUs(true));
    } else if (name == "MoreGamesButton") {
        PlayerNotice::IfLinkFailed(Zv::ZvHelper::MoreGames());
    } else if (name == "QuitButton") {
        if (SettingsAndPauseMenu* menu = SettingsAndPauseMenu::instance.Get())
            menu->FaderExitApplication();
        else if (ScreenFaderSingleton* fader = ScreenFaderSingleton::Instance())
            fader->FadeAndQuitApplication();
        else
            engine::App::Quit();
    }
}

void UIHome::UpdateMarker() {
    // The marker stands for "off", hence the negated switch.
    if (engine::SceneObject* marker = m_soundOff.Get()) marker->SetActive(!ZvMusicSave::SoundIsOn);
}
