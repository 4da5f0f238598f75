#pragma once
// The in-round page: the pause button over the arena.
#include "ui/UIPage.h"

class UIHud : public UIPage {
public:
    /// "PauseButton" pauses the round, panel and all, through the scene's menu.
    void OnButtonClicked(engine::ui::Button& button) override;
};
