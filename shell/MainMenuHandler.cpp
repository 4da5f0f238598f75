#include "shell/MainMenuHandler.h"

#include <typeinfo>

#include "core/ZvHelper.h"
#include "engine/Platform.h"
#include "engine/SceneObject.h"
#include "engine/audio/Audio.h"
#include "shell/UIHome.h"
#include "shell/ZvMusicSave.h"
#include "ui/UIHandler.h"

void MainMenuHandler::OnFirstFrame() {
    UpdateSoundOffButton();
    // The banner and the interstitial come with the ads facade.
    if (UIHandler* pages = UIHandler::I().Get()) {
        pages->HideAllMenus();
        pages->GotoMenu(typeid(UIHome), false, false);
    }
}

void MainMenuHandler::OnSoundButtonClicked() {
    ZvMusicSave::ToggleSound();
    engine::Audio::SetPaused(!ZvMusicSave::SoundIsOn);
    UpdateSoundOffButton();
}

void MainMenuHandler::OnRateButtonClicked() { engine::App::OpenURL(Zv::ZvHelper::GetAppLink()); }

void MainMenuHandler::OnMoreGamesButtonClicked() { Zv::ZvHelper::MoreGames(); }

void MainMenuHandler::UpdateSoundOffButton() {
    if (engine::SceneObject* marker = m_soundOffButton.Get()) marker->SetActive(!ZvMusicSave::SoundIsOn);
}
