/*
 * Sets up the menu on its first frame: the sound marker, then the ads, then the home page, and
 * afterwards serves the button clicks. Ads and pages are each skipped when their handler does not
 * exist. The marker is set from ZvMusicSave::SoundIsOn, at the start and after a toggle.
 */
#include "shell/MainMenuHandler.h"

#include <typeinfo>

#include "core/ZvHelper.h"
#include "engine/Platform.h"
#include "engine/SceneObject.h"
#include "engine/audio/Audio.h"
#include "shell/PlayerNotice.h"
#include "shell/UIHome.h"
#include "shell/ZvMusicSave.h"
#include "services/ZvAdsHandler.h"
#include "ui/UIHandler.h"

void MainMenuHandler::OnFirstFrame() {
    UpdateSoundOffButton();
    if (ZvAdsHandler* ads = ZvAdsHandler::Instance()) {
        ads->RequestInterstitial();
        ads->ShowBanner();
        ads->ShowInterstitial(true, false);
    }
    if (UIHandler* pages = UIHandler::I().Get()) {
        pages->HideAllMenus();
        pages->GotoMenu(typeid(UIHome), false, false);
    }
}

void MainMenuHandler::OnSoundButtonClicked() {
    // Toggles first, because the pause and the marker below both read SoundIsOn.
    ZvMusicSave::ToggleSound();
    engine::Audio::SetPaused(!ZvMusicSave::SoundIsOn);
    UpdateSoundOffButton();
}

void MainMenuHandler::OnRateButtonClicked() { PlayerNotice::IfLinkFailed(engine::App::OpenURL(Zv::ZvHelper::GetAppLink())); }

void MainMenuHandler::OnMoreGamesButtonClicked() { PlayerNotice::IfLinkFailed(Zv::ZvHelper::MoreGames()); }

void MainMenuHandler::UpdateSoundOffButton() {
    if (engine::SceneObject* marker = m_soundOffButton.Get()) marker->SetActive(!ZvMusicSave::SoundIsOn);
}
