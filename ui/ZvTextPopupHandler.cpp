/*
 * Picks a popup for each request; one becomes idle again when its own OnFrame switches its object
 * off.
 */
#include "ui/ZvTextPopupHandler.h"

#include "engine/SceneObject.h"

void ZvTextPopupHandler::OnCreate() { I = this; }

void ZvTextPopupHandler::OnDestroyed() {
    // Without the check, destroying an older pool would clear a newer one's registration.
    if (I.Get() == this) I.Reset();
}

engine::Ref<ZvTextPopup> ZvTextPopupHandler::GetText() const {
    for (const auto& popup : m_texts)
        if (popup && !popup->sceneObject().IsActive()) return popup;
    return m_texts.empty() ? nullptr : m_texts.front();
}

void ZvTextPopupHandler::ShowText(const engine::Vector3& pos, const std::string& text, const engine::Color& c, float speed) {
    if (ZvTextPopup* popup = GetText().Get()) popup->ShowText(pos, text, c, speed, -1);
}
