#include "ui/UIHandler.h"

#include <algorithm>
#include <typeinfo>

#include "engine/Engine.h"
#include "shell/ZvMusicSave.h"
#include "ui/UIPageList.h"

void UIHandler::Awake() {
    if (_instanceT && _instanceT.Get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instanceT = this;
    engine::DontDestroyOnLoad(gameObject());
    m_audio = GetComponent<engine::AudioSource>();
    // The pages are known from creation on, so a page opened before the first frame (the main menu
    // opens its home page in the frame that creates the handler) is found.
    UIPageList::Collect(m_menus, gameObject());
}

void UIHandler::Start() {
    // A duplicate that is being destroyed must not take the place of the live handler.
    if (gameObject().IsDestroyPending()) return;
    _instanceT = this;
    UIPageList::Collect(m_menus, gameObject());
}

void UIHandler::GotoMenu(std::type_index menuType, bool bReplaceStack, bool bReplaceLast) {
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

void UIHandler::GotoMenu(UIPage& gotoPage, bool bReplaceStack) {
    UIPageList::Prune(m_menuStack);
    if (UIPage* cur = GetCurrMenu().Get()) cur->Enable(false);
    if (bReplaceStack) m_menuStack.clear();
    UIPageList::Open(gotoPage);
    UIPageList::Remove(m_menuStack, &gotoPage);
    m_menuStack.emplace_back(&gotoPage);
}

void UIHandler::GotoMenu(int nIndex) {
    HideAllMenus();
    if (m_menus.empty()) return;
    const int count = static_cast<int>(m_menus.size());
    UIPage* page = m_menus[static_cast<size_t>((nIndex % count + count) % count)].Get();
    if (!page) return;
    page->Show(true);
    page->Enable(true);
}

void UIHandler::PopMenu() {
    UIPageList::Prune(m_menuStack);
    if (m_menuStack.empty()) return;
    UIPage* top = m_menuStack.back().Get();
    m_menuStack.pop_back();
    top->Enable(false);
    if (!m_menuStack.empty()) UIPageList::Open(*m_menuStack.back().Get());
}

void UIHandler::HideAllMenus() {
    for (const auto& ref : m_menus) {
        if (UIPage* page = ref.Get()) {
            page->Enable(false);
            page->Show(false);
        }
    }
    m_menuStack.clear();
}

engine::Ref<UIPage> UIHandler::GetCurrMenu() const {
    for (auto it = m_menuStack.rbegin(); it != m_menuStack.rend(); ++it)
        if (*it) return *it;
    return nullptr;
}

bool UIHandler::IsCurrMenu(std::type_index menuType) const {
    const UIPage* cur = GetCurrMenu().Get();
    return cur && std::type_index(typeid(*cur)) == menuType;
}

engine::Ref<UIPage> UIHandler::GetMenu(std::type_index menuType) const { return UIPageList::Find(m_menus, menuType); }

engine::Ref<engine::SceneObject> UIHandler::GetMenuObj(std::type_index menuType) const {
    UIPage* page = UIPageList::Find(m_menus, menuType);
    return page ? &page->gameObject() : nullptr;
}

bool UIHandler::IsMenuShowing(std::type_index menuType) const {
    const UIPage* page = UIPageList::Find(m_menus, menuType);
    return page && page->gameObject().activeSelf();
}

bool UIHandler::IsMenuEnabled(std::type_index menuType) const {
    return UIPageList::Find(m_activedMenus, menuType) != nullptr;
}

void UIHandler::Show(std::type_index menuType, bool bShow) {
    if (UIPage* page = UIPageList::Find(m_menus, menuType)) page->Show(bShow);
}

void UIHandler::Enable(std::type_index menuType, bool bEnable) {
    if (UIPage* page = UIPageList::Find(m_menus, menuType)) page->Enable(bEnable);
}

void UIHandler::UpdateSortingOrder(std::type_index menuType) {
    UIPage* page = UIPageList::Find(m_menus, menuType);
    if (!page) return;
    ++m_nSortingOrder;
    page->SetSortingOrder(m_nSortingOrder);
}

void UIHandler::OnMenuEnable(UIPage& menu) { UIPageList::OnEnable(m_activedMenus, m_lasMenu, menu); }

void UIHandler::OnMenuDisable(UIPage& menu) { UIPageList::OnDisable(m_activedMenus, m_lasMenu, menu); }

bool UIHandler::HaveModalNode() const {
    return std::any_of(m_activedMenus.begin(), m_activedMenus.end(),
                       [](const engine::Ref<UIPage>& r) { return r && r->IsModalUI(); });
}

void UIHandler::ButtonClicked() {
    const UIHandler* handler = _instanceT.Get();
    if (!handler || !ZvMusicSave::SoundIsOn) return;
    if (engine::AudioSource* audio = handler->m_audio.Get()) audio->Play();
}
