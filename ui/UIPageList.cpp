/*
 * Keeps two lists with different jobs: the stack remembers the order of opening for going back,
 * while the enabled list, sorted by drawing order, decides who takes input. Opening and popping
 * change the stack here and call the page's Enable, which reports to UIHandler::I(), and that
 * handler updates its enabled list. References can outlive their pages, so the stack and the
 * enabled list are pruned before their entries are used unchecked.
 */
#include "ui/UIPageList.h"

#include <algorithm>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace {

using Pages = UIPageList::Pages;

// The first live page whose exact type is `type`, or null.
UIPage* Find(const Pages& pages, std::type_index type) {
    for (const auto& ref : pages)
        if (UIPage* page = ref.Get(); page && std::type_index(typeid(*page)) == type) return page;
    return nullptr;
}

bool Contains(const Pages& pages, const UIPage* page) {
    return std::any_of(pages.begin(), pages.end(), [page](const engine::Ref<UIPage>& r) { return r.Get() == page; });
}

void Remove(Pages& pages, const UIPage* page) {
    std::erase_if(pages, [page](const engine::Ref<UIPage>& r) { return r.Get() == page; });
}

// Drops the entries whose page has been destroyed.
void Prune(Pages& pages) {
    std::erase_if(pages, [](const engine::Ref<UIPage>& r) { return !r; });
}

// From the top, pages take input down to and including the first modal one; the rest lose it.
void UpdateInput(const Pages& enabled) {
    // Expects a pruned list, highest order first. With orders 9, 7 (modal) and 3, pages 9 and 7
    // take input and 3 loses it.
    bool blocked = false;
    for (const auto& ref : enabled) {
        UIPage& page = *ref.Get();
        if (blocked) {
            page.DisableRaycaster();
            continue;
        }
        page.EnableRaycaster();
        blocked = page.IsModalUI();
    }
}

}  // namespace

void UIPageList::GotoMenu(std::type_index menuType, bool bReplaceStack, bool bReplaceLast) {
    UIPage* page = Find(m_menus, menuType);
    if (!page) return;
    PruneStack();
    // Taken before the stack changes, since the old page must be disabled even when it is removed.
    // After pruning it is also the last entry, so pop_back removes exactly this page.
    UIPage* cur = GetCurrMenu().Get();
    if (bReplaceStack)
        m_menuStack.clear();
    else if (cur && bReplaceLast)
        m_menuStack.pop_back();
    // Disabling comes before Push, so going to the page that is already current closes and reopens
    // it instead of leaving it disabled.
    if (cur) cur->Enable(false);
    Push(*page);
}

void UIPageList::GotoMenu(int nIndex) {
    HideAllMenus();
    if (m_menus.empty()) return;
    const int count = static_cast<int>(m_menus.size());
    // The double modulo brings negative indices into range: with 5 pages, -1 gives (-1 + 5) % 5 =
    // 4, and 7 gives 2. The page is shown without going on the stack.
    UIPage* page = m_menus[static_cast<size_t>((nIndex % count + count) % count)].Get();
    if (!page) return;
    page->Show(true);
    page->Enable(true);
}

engine::Ref<UIPage> UIPageList::GetCurrMenu() const {
    // Being const, this can't prune, so it steps over destroyed pages from the top down.
    for (auto it = m_menuStack.rbegin(); it != m_menuStack.rend(); ++it)
        if (*it) return *it;
    return nullptr;
}

bool UIPageList::IsCurrMenu(std::type_index menuType) const {
    const UIPage* cur = GetCurrMenu().Get();
    return cur && std::type_index(typeid(*cur)) == menuType;
}

engine::Ref<UIPage> UIPageList::GetMenu(std::type_index menuType) const { return Find(m_menus, menuType); }

engine::Ref<engine::SceneObject> UIPageList::GetMenuObj(std::type_index menuType) const {
    UIPage* page = Find(m_menus, menuType);
    return page ? &page->sceneObject() : nullptr;
}

bool UIPageList::IsMenuShowing(std::type_index menuType) const {
    const UIPage* page = Find(m_menus, menuType);
    return page && page->sceneObject().IsActive();
}

bool UIPageList::IsMenuEnabled(std::type_index menuType) const { return Find(m_activedMenus, menuType) != nullptr; }

void UIPageList::Show(std::type_index menuType, bool bShow) {
    if (UIPage* page = Find(m_menus, menuType)) page->Show(bShow);
}

void UIPageList::Enable(std::type_index menuType, bool bEnable) {
    if (UIPage* page = Find(m_menus, menuType)) page->Enable(bEnable);
}

void UIPageList::OnMenuEnable(UIPage& menu) {
    Prune(m_activedMenus);
    // Enabling a page twice must not list it twice; its place is still sorted anew below, as its
    // order may have risen.
    if (!Contains(m_activedMenus, &menu)) m_activedMenus.emplace_back(&menu);
    // Stable like std::stable_sort, without its scratch buffer: a page opening mid-round
    // allocates nothing, and the list holds a handful of pages.
    for (size_t i = 1; i < m_activedMenus.size(); ++i)
        for (size_t j = i; j > 0 && UIPage::SortingOrderSort(m_activedMenus[j].Get(), m_activedMenus[j - 1].Get()) < 0; --j)
            std::swap(m_activedMenus[j], m_activedMenus[j - 1]);
    m_lasMenu = m_activedMenus.front();
    UpdateInput(m_activedMenus);
}

void UIPageList::OnMenuDisable(UIPage& menu) {
    Remove(m_activedMenus, &menu);
    Prune(m_activedMenus);
    // When no page is left enabled, m_lasMenu keeps its previous value.
    if (!m_activedMenus.empty()) m_lasMenu = m_activedMenus.front();
    UpdateInput(m_activedMenus);
}

void UIPageList::KeepWithPages() {
    engine::KeepAcrossScenes(sceneObject());
    CollectPages();
}

void UIPageList::CollectPages() {
    // Runs at creation and again on the first frame. A list that is already filled, by the scene
    // or by the first run, is kept and only numbered again.
    if (m_menus.empty())
        for (const engine::Transform* child : transform().children())
            if (UIPage* page = child->sceneObject().Get<UIPage>()) m_menus.emplace_back(page);
    for (size_t i = 0; i < m_menus.size(); ++i)
        if (UIPage* page = m_menus[i].Get()) page->SetIndex(static_cast<int>(i));
    // Room for every page to be open at once, so that opening one never allocates.
    m_menuStack.reserve(m_menus.size());
    m_activedMenus.reserve(m_menus.size());
}

void UIPageList::Open(UIPage& page) {
    // Enable raises the order again, so with UIHandler's counter at 4 a page without a fixed order
    // ends at 6.
    page.UpdateSortingOrder();
    page.Show(false);
    page.Enable(true);
    page.Show(true);
}

void UIPageList::Push(UIPage& page) {
    Open(page);
    // A page is on the stack at most once: opening A on A, B, C leaves B, C, A, so going back from
    // A leads to C.
    Remove(m_menuStack, &page);
    m_menuStack.emplace_back(&page);
}

UIPage* UIPageList::PopTop() {
    PruneStack();
    if (m_menuStack.empty()) return nullptr;
    // The raw pointer is taken before pop_back destroys the entry; pruning has ensured that it and
    // the page below are live.
    UIPage* top = m_menuStack.back().Get();
    m_menuStack.pop_back();
    top->Enable(false);
    return m_menuStack.empty() ? nullptr : m_menuStack.back().Get();
}

void UIPageList::PruneStack() { Prune(m_menuStack); }

void UIPageList::RaiseSortingOrder(std::type_index menuType, int& counter) {
    UIPage* page = Find(m_menus, menuType);
    if (!page) return;
    // The counter belongs to the calling handler and moves only when the page is found. The
    // enabled list is not sorted here; that happens in OnMenuEnable.
    ++counter;
    page->SetSortingOrder(counter);
}
