#pragma once
// The page handler: owns the game's pages and the stack of opened ones. Pages are named
// by their exact type, so callers write GotoMenu(typeid(UIHud)).
#include <string>
#include <typeindex>

#include "engine/Component.h"
#include "engine/Ref.h"

class UIHandler : public engine::Component {
public:
    /// The handler, or empty when none was created.
    static engine::Ref<UIHandler> I() { return _instanceT; }

    /// Opens the page of that type on top of the stack.
    void GotoMenu(std::type_index menuType, bool bReplaceStack = false, bool bReplaceLast = false);
    /// Hides every page and empties the stack.
    void HideAllMenus();

    /// The type of the page opened last; the type of void when none is open.
    std::type_index CurrentMenuType() const { return m_current; }

protected:
    void Awake() override;

private:
    static inline engine::Ref<UIHandler> _instanceT;
    std::type_index m_current = typeid(void);
};
