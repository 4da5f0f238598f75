#include "ui/UIHandler.h"

#include "engine/Engine.h"
#include "engine/Log.h"

void UIHandler::Awake() {
    if (_instanceT && _instanceT.Get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instanceT = this;
    engine::DontDestroyOnLoad(gameObject());
}

void UIHandler::GotoMenu(std::type_index menuType, bool bReplaceStack, bool bReplaceLast) {
    m_current = menuType;
    engine::Log::Info(std::string("UIHandler: open page ") + menuType.name() +
                      (bReplaceStack ? " (replace stack)" : bReplaceLast ? " (replace last)" : ""));
}

void UIHandler::HideAllMenus() {
    m_current = typeid(void);
    engine::Log::Info("UIHandler: hide all pages");
}
