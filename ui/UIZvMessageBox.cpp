/*
 * Shows a question with up to three buttons and passes the answer to one receiver. ShowMessage
 * stores the whole request in the fields, and UpdateBox builds the texts and buttons from those
 * fields alone. PlaceButtons then positions the second and third buttons from the places OnCreate
 * recorded. OnButtonClicked turns the clicked object's name back into the stored meaning, closes
 * the box and tells the receiver.
 */
#include "ui/UIZvMessageBox.h"

#include "core/theLocalizer.h"
#include "engine/SceneObject.h"

// LabelKey indexes this by MB value, so the entries must follow the order of that enum, and a new
// meaning needs its key at the same position.
const std::array<const char*, static_cast<size_t>(MB::COUNT)> UIZvMessageBox::l_szMBText = {
    "MB_YES", "MB_NO", "MB_OK", "MB_CANCEL", "MB_QUIT", "MB_CONTINUE", "MB_RETRY", "MB_LATER", "MB_RATE", "MB_WATCH",
};

namespace {

void SetShown(const engine::Ref<engine::ui::UIRect>& button, bool shown) {
    if (engine::ui::UIRect* rt = button.Get()) rt->sceneObject().SetActive(shown);
}

void SetPlace(const engine::Ref<engine::ui::UIRect>& button, const engine::Vector3& place) {
    if (engine::ui::UIRect* rt = button.Get()) rt->transform().SetLocalPosition(place);
}

}  // namespace

const char* UIZvMessageBox::LabelKey(MB mb) {
    const int i = static_cast<int>(mb);
    return i >= 0 && i < static_cast<int>(MB::COUNT) ? l_szMBText[static_cast<size_t>(i)] : "";
}

void UIZvMessageBox::OnCreate() {
    instance = this;
    UIPage::OnCreate();
    // The layout places are read once, before PlaceButtons first moves anything. Read later, a
    // lone button's halfway place could be mistaken for its layout place.
    if (m_secondaryButton) m_vSecondaryOrgPos = m_secondaryButton->transform().LocalPosition();
    if (m_tertiaryButton) m_vTertiaryOrgPos = m_tertiaryButton->transform().LocalPosition();
}

void UIZvMessageBox::ShowMessage(const std::string& sHeader, const std::string& sMessage, MB primary, MB secondary,
                                 MB tertirary, UIPage* receiver, const std::string& sID) {
    Enable(true);
    m_receiver = receiver;
    m_sReceiverID = sID;
    m_primary = primary;
    m_secondary = secondary;
    m_terriary = tertirary;
    m_sHeader = sHeader;
    m_sMessage = sMessage;
    // Comes after all the fields are set, since UpdateBox takes no arguments and would otherwise
    // show the previous request.
    UpdateBox();
    // Drawn above the page that was raised just before it.
    UpdateSortingOrder();
}

void UIZvMessageBox::UpdateBox() {
    SetTitleText(m_sHeader);
    SetMessageText(m_sMessage);
    // Hidden buttons keep their old caption, which is harmless because it is set again before they
    // are next shown. The primary button's caption is not touched.
    if (m_secondary != MB::INVALID) SetSecondaryText(theLocalizer::Text(LabelKey(m_secondary)));
    if (m_terriary != MB::INVALID) SetTertiaryTextTMP(theLocalizer::Text(LabelKey(m_terriary)));
    SetShown(m_primaryButton, false);
    SetShown(m_secondaryButton, false);
    SetShown(m_tertiaryButton, false);
    SetShown(m_primaryButton, m_primary != MB::INVALID);
    SetShown(m_secondaryButton, m_secondary != MB::INVALID);
    SetShown(m_tertiaryButton, m_terriary != MB::INVALID);
    PlaceButtons();
}

void UIZvMessageBox::PlaceButtons() {
    // Both buttons go back to their layout places first, so a box with two of them does not
    // inherit the halfway place from an earlier box with one. With places at x = 100 and x = 300,
    // a lone button sits at x = 200.
    SetPlace(m_secondaryButton, m_vSecondaryOrgPos);
    SetPlace(m_tertiaryButton, m_vTertiaryOrgPos);
    const engine::Vector3 middle = (m_vSecondaryOrgPos + m_vTertiaryOrgPos) * 0.5f;
    if (m_secondary != MB::INVALID && m_terriary == MB::INVALID) SetPlace(m_secondaryButton, middle);
    if (m_terriary != MB::INVALID && m_secondary == MB::INVALID) SetPlace(m_tertiaryButton, middle);
}

void UIZvMessageBox::OnFrame() {
    UIPage::OnFrame();
    // Repeated every frame, so a position given to these two buttons elsewhere does not last;
    // change the recorded places instead.
    PlaceButtons();
}

void UIZvMessageBox::SetTitleText(const std::string& s) {
    if (ZvText* t = m_titleText.Get()) t->SetText(s);
}

void UIZvMessageBox::SetMessageText(const std::string& s) {
    if (ZvText* t = m_messageText.Get()) t->SetText(s);
}

void UIZvMessageBox::SetSecondaryText(const std::string& s) {
    if (ZvText* t = m_secondaryText.Get()) t->SetText(s);
}

void UIZvMessageBox::SetTertiaryTextTMP(const std::string& s) {
    if (ZvText* t = m_tertiaryText.Get()) t->SetText(s);
}

void UIZvMessageBox::OnButtonClicked(engine::ui::Button& button) {
    UIPage::OnButtonClicked(button);
    const std::string& name = button.name();
    // The backdrop answers as the primary button, but only while that button is shown. Without
    // one, a click on the backdrop reaches the return below and the box stays open.
    const bool primaryShown = m_primaryButton && m_primaryButton->sceneObject().IsActive();
    MB result;
    if (name == "PrimaryButton" || (name == "DarkPanel" && primaryShown))
        result = m_primary;
    else if (name == "SecondaryButton")
        result = m_secondary;
    else if (name == "TertiaryButton")
        result = m_terriary;
    else
        return;
    // Closed before the receiver hears of it, so that a receiver may open the box again at once.
    Enable(false);
    // If the receiver has been destroyed meanwhile, the answer is dropped and the box is closed
    // all the same.
    if (UIPage* receiver = m_receiver.Get()) receiver->OnMessageReceiver(result, m_sReceiverID);
}
