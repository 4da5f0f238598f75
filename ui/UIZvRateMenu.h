#pragma once
// The rate-the-game dialog. Its rate button opens the app's store page; the back key, the backdrop
// and its back buttons close it.
#include "engine/Ref.h"
#include "ui/UIPage.h"

class UIZvRateMenu : public UIPage {
public:
    /// The dialog, set at its creation.
    static inline engine::Ref<UIZvRateMenu> instance;

    /// Plays its own click; no base click handling.
    void OnButtonClicked(engine::ui::Button& button) override;

protected:
    void OnCreate() override;
    void OnFrame() override;
};
