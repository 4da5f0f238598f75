/*
 * Claims the single handler slot, destroying the object of a later arrival while the first one
 * lives, and moves between pages on the inherited stack. A move disables the current page before
 * it opens the next. Each page's Enable calls back into the handler, which is how the enabled list
 * follows.
 */
#include "ui/UIHandler.h"

#include <algorithm>

#include "engine/Engine.h"
#include "shell/ZvMusicSave.h"

void UIHandler::OnCreate() {
    if (_instanceT && _instanceT.Get() != this) {
        engine::Destroy(sceneObject());
        return;
    }
    _instanceT = this;
    m_audio = Get<engine::AudioSource>();
    KeepWithPages();
}

void UIHandler::OnFirstFrame() {
    // A duplicate that is being destroyed must not take the place of the live handler.
    if (sceneObject().IsDestroyPending()) return;
    _instanceT = this;
    CollectPages();
}

void UIHandler::GotoMenu(UIPage& gotoPage, bool bReplaceStack) {
    PruneStack();
    if (UIPage* cur = GetCurrMenu().Get()) cur->Enable(false);
    if (bReplaceStack) m_menuStack.clear();
    Push(gotoPage);
}

void UIHandler::PopMenu() {
    if (UIPage* below = PopTop()) Open(*below);
}

void UIHandler::HideAllMenus() {
    for (const auto& ref : m_menus) {
        if (UIPage* page = ref.Get()) {
            // Enable(false) changes m_activedMenus through OnMenuDisable, not the m_menus walked
            // here; Show(false) then cuts the fade-out short.
            page->Enable(false);
            page->Show(false);
        }
    }
    m_menuStack.clear();
}

bool UIHandler::HaveModalNode() const {
    return std::any_of(m_activedMenus.begin(), m_activedMenus.end(),
                       [](const engine::Ref<UIPage>& r) { return r && r->IsModalUI(); });
}

void UIHandler::ButtonClicked() {
    const UIHandler* handler = _instanceT.Get();
    if (!handler || !ZvMusicSave::SoundIsOn) return;
    if (engine::AudioSource* audio = handler->m_audio.Get()) audio->Play();
}
