#pragma once
// The framework's message box: a modal page with a title, a message and up to three buttons, each
// with a meaning (MB) whose caption comes from the localizer. The pressed button is reported to a
// receiver page; the box is not put on the page stack.
//     UIZvMessageBox::instance->ShowMessage("QUIT", "Leave the game?", MB::YES, MB::NO, MB::INVALID, this, "quit");
// Buttons are the objects "PrimaryButton" (its caption is part of the layout), "SecondaryButton"
// and "TertiaryButton"; a lone second or third button sits halfway between the two layout places.
#include <array>
#include <string>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UI.h"
#include "ui/MB.h"
#include "ui/UIPage.h"
#include "ui/ZvText.h"

class UIZvMessageBox : public UIPage {
public:
    /// The localisation key of each button caption, by MB value.
    static const std::array<const char*, static_cast<size_t>(MB::COUNT)> l_szMBText;
    /// The box, set at its creation.
    static inline engine::Ref<UIZvMessageBox> instance;

    engine::Ref<engine::ui::UIRect> m_primaryButton, m_secondaryButton, m_tertiaryButton;
    engine::Ref<ZvText> m_titleText, m_messageText, m_secondaryText, m_tertiaryText;
    engine::Ref<UIPage> m_receiver;
    std::string m_sReceiverID;
    MB m_primary = MB::INVALID, m_secondary = MB::INVALID, m_terriary = MB::INVALID;
    std::string m_sHeader, m_sMessage;
    engine::Vector3 m_vSecondaryOrgPos{0}, m_vTertiaryOrgPos{0};

    /// Opens the box; INVALID hides a button. `receiver` (may be null) gets the pressed button's
    /// meaning and `sID` through OnMessageReceiver.
    void ShowMessage(const std::string& sHeader, const std::string& sMessage, MB primary, MB secondary, MB tertirary,
                     UIPage* receiver, const std::string& sID);

    void SetTitleText(const std::string& s);
    void SetMessageText(const std::string& s);
    void SetSecondaryText(const std::string& s);
    void SetTertiaryTextTMP(const std::string& s);

    void OnButtonClicked(engine::ui::Button& button) override;

    /// The caption key of a button meaning; empty for INVALID and out-of-range values.
    static const char* LabelKey(MB mb);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void UpdateBox();
    // The second and third buttons at their layout places, or a lone one halfway between them.
    void PlaceButtons();
};
