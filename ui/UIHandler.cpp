#include "ui/UIHandler.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {
std::string PageName(std::type_index type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}
}  // namespace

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
    engine::Log::Info("UIHandler: open page " + PageName(menuType) +
                      (bReplaceStack ? " (replace stack)" : bReplaceLast ? " (replace last)" : ""));
}

void UIHandler::HideAllMenus() {
    m_current = typeid(void);
    engine::Log::Info("UIHandler: hide all pages");
}
