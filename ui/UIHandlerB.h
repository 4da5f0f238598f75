#pragma once
// The second page handler of the framework. It keeps pages and a stack like UIHandler, with a
// drawing-order counter shared by all its instances, no click sound, a HideAllMenus that only
// hides (the stack stays) and a PopMenu that only re-enables the page below. Its pages still
// report to UIHandler::I() for drawing order and input.
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "ui/UIPage.h"

class UIHandlerB : public engine::Component {
public:
    /// The handler, or empty; cleared when that handler is destroyed.
    static engine::Ref<UIHandlerB> I() { return _instance; }

    std::vector<engine::Ref<UIPage>> m_menus;
    std::vector<engine::Ref<UIPage>> m_menuStack;
    engine::Ref<UIPage> m_lasMenu;
    std::vector<engine::Ref<UIPage>> m_activedMenus;

    static int SortingOrder() { return m_nSortingOrder; }
    static void SetSortingOrder(int n) { m_nSortingOrder = n; }
    const std::vector<engine::Ref<UIPage>>& ActivedMenus() const { return m_activedMenus; }

    void GotoMenu(std::type_index menuType, bool bReplaceStack = false, bool bReplaceLast = false);
    void GotoMenu(int nIndex);
    /// Disables the current page and enables the one below; nothing on an empty stack.
    void PopMenu();
    /// Hides every page; the stack is kept.
    void HideAllMenus();

    engine::Ref<UIPage> GetCurrMenu() const;
    bool IsCurrMenu(std::type_index menuType) const;
    engine::Ref<UIPage> GetMenu(std::type_index menuType) const;
    template <class T>
    engine::Ref<T> GetMenu() const {
        return static_cast<T*>(GetMenu(typeid(T)).Get());
    }
    engine::Ref<engine::SceneObject> GetMenuObj(std::type_index menuType) const;
    bool IsMenuShowing(std::type_index menuType) const;
    bool IsMenuNotShowing(std::type_index menuType) const { return !IsMenuShowing(menuType); }
    bool IsMenuEnabled(std::type_index menuType) const;
    void Show(std::type_index menuType, bool bShow);
    void Enable(std::type_index menuType, bool bEnable);
    void UpdateSortingOrder(std::type_index menuType);

    void OnMenuEnable(UIPage& menu);
    void OnMenuDisable(UIPage& menu);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<UIHandlerB> _instance;
    static inline int m_nSortingOrder = 0;
};
