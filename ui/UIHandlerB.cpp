#include "ui/UIHandlerB.h"

#include <typeinfo>

#include "engine/Engine.h"
#include "ui/UIPageList.h"

void UIHandlerB::Awake() {
    if (_instance && _instance.Get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instance = this;
    engine::DontDestroyOnLoad(gameObject());
    UIPageList::Collect(m_menus, gameObject());
}

void UIHandlerB::Start() {
    if (gameObject().IsDestroyPending()) return;
    _instance = this;
    UIPageList::Collect(m_menus, gameObject());
}

void UIHandlerB::OnDestroy() {
    if (_instance.Get() == this) _instance.Reset();
}

void UIHandlerB::GotoMenu(std::type_index menuType, bool bReplaceStack, bool bReplaceLast) {
    UIPage* page = UIPageList::Find(m_menus, menuType);
    if (!page) return;
    UIPageList::Prune(m_menuStack);
    UIPage* cur = GetCurrMenu().Get();
    if (bReplaceStack)
        m_menuStack.clear();
    else if (cur && bReplaceLast)
        m_menuStack.pop_back();
    if (cur) cur->Enable(false);
    UIPageList::Open(*page);
    UIPageList::Remove(m_menuStack, page);
    m_menuStack.emplace_back(page);
}

void UIHandlerB::GotoMenu(int nIndex) {
    HideAllMenus();
    if (m_menus.empty()) return;
    const int count = static_cast<int>(m_menus.size());
    UIPage* page = m_menus[static_cast<size_t>((nIndex % count + count) % count)].Get();
    if (!page) return;
    page->Show(true);
    page->Enable(true);
}

void UIHandlerB::PopMenu() {
    UIPageList::Prune(m_menuStack);
    if (m_menuStack.empty()) return;
    UIPage* top = m_menuStack.back().Get();
    m_menuStack.pop_back();
    top->Enable(false);
    if (!m_menuStack.empty()) m_menuStack.back()->Enable(true);
}

void UIHandlerB::HideAllMenus() {
    for (const auto& ref : m_menus)
        if (UIPage* page = ref.Get()) page->Show(false);
}

engine::Ref<UIPage> UIHandlerB::GetCurrMenu() const {
    for (auto it = m_menuStack.rbegin(); it != m_menuStack.rend(); ++it)
        if (*it) return *it;
    return nullptr;
}

bool UIHandlerB::IsCurrMenu(std::type_index menuType) const {
    const UIPage* cur = GetCurrMenu().Get();
    return cur && std::type_index(typeid(*cur)) == menuType;
}

engine::Ref<UIPage> UIHandlerB::GetMenu(std::type_index menuType) const { return UIPageList::Find(m_menus, menuType); }

engine::Ref<engine::SceneObject> UIHandlerB::GetMenuObj(std::type_index menuType) const {
    UIPage* page = UIPageList::Find(m_menus, menuType);
    return page ? &page->gameObject() : nullptr;
}

bool UIHandlerB::IsMenuShowing(std::type_index menuType) const {
    const UIPage* page = UIPageList::Find(m_menus, menuType);
    return page && page->gameObject().activeSelf();
}

bool UIHandlerB::IsMenuEnabled(std::type_index menuType) const {
    return UIPageList::Find(m_activedMenus, menuType) != nullptr;
}

void UIHandlerB::Show(std::type_index menuType, bool bShow) {
    if (UIPage* page = UIPageList::Find(m_menus, menuType)) page->Show(bShow);
}

void UIHandlerB::Enable(std::type_index menuType, bool bEnable) {
    if (UIPage* page = UIPageList::Find(m_menus, menuType)) page->Enable(bEnable);
}

void UIHandlerB::UpdateSortingOrder(std::type_index menuType) {
    UIPage* page = UIPageList::Find(m_menus, menuType);
    if (!page) return;
    ++m_nSortingOrder;
    page->SetSortingOrder(m_nSortingOrder);
}

void UIHandlerB::OnMenuEnable(UIPage& menu) { UIPageList::OnEnable(m_activedMenus, m_lasMenu, menu); }

void UIHandlerB::OnMenuDisable(UIPage& menu) { UIPageList::OnDisable(m_activedMenus, m_lasMenu, menu); }
