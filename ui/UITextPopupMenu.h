#pragma once
// A page that pops a short text up: briefly (it grows in 0.2 s, rises, and from 1 s shrinks away
// while the page fades out) or, with dontHide, until the player taps the screen after the first
// half second. While it waits for the tap it is modal.
//     UITextPopupMenu::instance->ShowText("ADS NOT AVAILABLE!", false);
#include <string>

#include "engine/Ref.h"
#include "engine/ui/UI.h"
#include "ui/UIPage.h"
#include "ui/ZvText.h"

class UITextPopupMenu : public UIPage {
public:
    /// The popup page, set at its creation.
    static inline engine::Ref<UITextPopupMenu> instance;

    engine::Ref<ZvText> m_popupText;
    engine::Ref<engine::ui::Image> m_bar;  // optional; follows the text
    float m_fStateTimer = 0;                // game seconds since shown
    bool m_dontHide = false;
    engine::Ref<engine::ui::UIRect> m_textRectTM;

    /// Shows the text; nothing without a text rectangle.
    void ShowText(const std::string& sText, bool dontHide);
    bool IsModalUI() const override { return m_dontHide; }

protected:
    void OnCreate() override;
    void OnFrame() override;
};
