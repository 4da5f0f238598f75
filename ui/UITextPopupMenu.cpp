/*
 * One timer drives the whole popup: ShowText resets it, and OnFrame derives from it the text's
 * scale, its upward drift and the moment the page is disabled.
 */
#include "ui/UITextPopupMenu.h"

#include "core/ZvMath.h"
#include "engine/Engine.h"
#include "engine/Time.h"

void UITextPopupMenu::OnCreate() {
    instance = this;
    if (ZvText* text = m_popupText.Get()) m_textRectTM = text->Get<engine::ui::UIRect>();
    UIPage::OnCreate();
}

void UITextPopupMenu::ShowText(const std::string& sText, bool dontHide) {
    engine::ui::UIRect* rect = m_textRectTM.Get();
    if (!rect) return;
    m_dontHide = dontHide;
    m_popupText->SetText(sText);
    Enable(true);
    m_fStateTimer = 0;
    rect->offset = dontHide ? engine::Vector2(0, 0) : engine::Vector2(0, -1);
}

void UITextPopupMenu::OnFrame() {
    UIPage::OnFrame();
    m_fStateTimer += engine::Time::Delta();
    float a = Zv::Math::SmoothIn(m_fStateTimer * 5);
    if (m_fStateTimer > 1) {
        // The shrink's argument runs from 0 at 1 s to 1 a third of a second later.
        a = m_dontHide ? 1 : 1 - Zv::Math::SmoothIn((m_fStateTimer - 1) * 3);
        if (IsEnabled() && !m_dontHide) Enable(false);
    }
    // The tap hides nothing itself: it clears the flag and caps the timer at 1, so the popup goes
    // on as a brief one. A tap at 4 s starts the shrink next, one at 0.7 s leaves the timer
    // running up to 1 first.
    if (IsEnabled() && m_dontHide && m_fStateTimer > 0.5f && engine::GetInput().ButtonDown(0)) {
        m_dontHide = false;
        if (m_fStateTimer > 1) m_fStateTimer = 1;
    }
    engine::ui::UIRect* rect = m_textRectTM.Get();
    if (!rect) return;
    rect->transform().SetLocalScale({a, a, a});
    if (!m_dontHide) rect->offset += engine::Vector2(0, a);
    if (engine::ui::Image* bar = m_bar.Get()) {
        if (auto* barRect = bar->Get<engine::ui::UIRect>()) barRect->offset = rect->offset;
    }
}
