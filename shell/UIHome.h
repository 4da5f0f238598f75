#pragma once
// The main menu's home page: the sound switch, the rate and more-games buttons and quitting.
#include "engine/Ref.h"
#include "ui/UIPage.h"

class UIHome : public UIPage {
public:
    engine::Ref<engine::SceneObject> m_soundOff;  // shown while sound is off

    void Enable(bool bEnable) override;
    /// "SoundButton" flips the sound switch, "RateButton" opens the store page, "MoreGamesButton"
    /// the maker's listing, "QuitButton" fades out and quits.
    void OnButtonClicked(engine::ui::Button& button) override;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void UpdateMarker();
};
