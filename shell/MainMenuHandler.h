#pragma once
// The main menu: on its first frame it opens the home page; its operations serve the menu's
// sound, rate and more-games buttons.
#include "engine/Component.h"
#include "engine/Ref.h"

class MainMenuHandler : public engine::Component {
public:
    engine::Ref<engine::SceneObject> m_soundOffButton;  // scene-set, optional: shown while sound is off

    /// Toggles the stored sound switch and pauses or resumes all audio to match.
    void OnSoundButtonClicked();
    /// Opens the app's store page.
    void OnRateButtonClicked();
    /// Opens the maker's store listing.
    void OnMoreGamesButtonClicked();

protected:
    void OnFirstFrame() override;

private:
    void UpdateSoundOffButton();
};
