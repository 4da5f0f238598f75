/*
 * Fills its own instance slot and walks the inherited stack, leaving input and the enabled list to
 * the pages' calls into UIHandler.
 */
#include "ui/UIHandlerB.h"

#include "engine/Engine.h"

void UIHandlerB::OnCreate() {
    if (_instance && _instance.Get() != this) {
        engine::Destroy(sceneObject());
        return;
    }
    _instance = this;
    KeepWithPages();
}

void UIHandlerB::OnFirstFrame() {
    if (sceneObject().IsDestroyPending()) return;
    _instance = this;
    CollectPages();
}

void UIHandlerB::OnDestroyed() {
    // A destroyed duplicate must leave the slot alone, since it still refers to the live handler.
    if (_instance.Get() == this) _instance.Reset();
}

void UIHandlerB::PopMenu() {
    if (UIPage* below = PopTop()) below->Enable(true);
}

void UIHandlerB::HideAllMenus() {
    for (const auto& ref : m_menus)
        if (UIPage* page = ref.Get()) page->Show(false);
}
