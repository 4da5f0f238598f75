/*
 * Each way out of the dialog plays the click sound and disables the page; the rate button also
 * tries the store link first and reports a failure afterwards.
 */
#include "ui/UIZvRateMenu.h"

#include "core/ZvAudioManager.h"
#include "core/ZvHelper.h"
#include "engine/Engine.h"
#include "services/ZvAdsHandler.h"
#include "shell/PlayerNotice.h"

void UIZvRateMenu::OnCreate() {
    instance = this;
    UIPage::OnCreate();
}

void UIZvRateMenu::OnFrame() {
    UIPage::OnFrame();
    // The back key is read from the global input, so the enabled check keeps a closed dialog from
    // clicking and reacting to it.
    if (engine::GetInput().BackPressed() && IsEnabled()) {
        Zv::ZvSoundManager::Click();
        Enable(false);
    }
}

void UIZvRateMenu::OnButtonClicked(engine::ui::Button& button) {
    const std::string& name = button.name();
    if (name == "MainMenuButton" || name == "BackButton" || name == "DarkPanel") {
        Zv::ZvSoundManager::Click();
        Enable(false);
    } else if (name == "RateButton") {
        Zv::ZvSoundManager::Click();
        // The result is kept until the dialog is closed, and only then passed to the notice.
        const bool opened = Zv::ZvHelper::RateUs(true);
        // Back from the store page, the player should not meet an interstitial first.
        if (ZvAdsHandler::bInstalled)
            if (ZvAdsHandler* ads = ZvAdsHandler::Instance()) ads->IgnoreInterstitial = true;
        Enable(false);
        PlayerNotice::IfLinkFailed(opened);
    }
}
