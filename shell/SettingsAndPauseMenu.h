#pragma once
// Pause state, the settings panel and the exits of a round.
#include "engine/Component.h"
#include "engine/Ref.h"

class SettingsAndPauseMenu : public engine::Component {
public:
    bool readyToMove = false;
    bool isPaused = false;
    bool onlyMenuIsUp = false;

    /// The menu of the current scene, or empty.
    static inline engine::Ref<SettingsAndPauseMenu> instance;

    /// Game over: brings the menu up without pausing, as the game-over page.
    void CallMenuOnly();

protected:
    void Awake() override;
};
