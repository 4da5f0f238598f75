#include "ui/UIPageList.h"

#include <algorithm>
#include <typeinfo>

#include "engine/SceneObject.h"
#include "ui/UIPage.h"

namespace UIPageList {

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

void Prune(Pages& pages) {
    std::erase_if(pages, [](const engine::Ref<UIPage>& r) { return !r; });
}

void Open(UIPage& page) {
    page.UpdateSortingOrder();
    page.Show(false);
    page.Enable(true);
    page.Show(true);
}

void OnEnable(Pages& enabled, engine::Ref<UIPage>& last, UIPage& page) {
    Prune(enabled);
    if (!Contains(enabled, &page)) enabled.emplace_back(&page);
    std::stable_sort(enabled.begin(), enabled.end(), [](const engine::Ref<UIPage>& a, const engine::Ref<UIPage>& b) {
        return UIPage::SortingOrderSort(a.Get(), b.Get()) < 0;
    });
    last = enabled.front();
    UpdateInput(enabled);
}

void OnDisable(Pages& enabled, engine::Ref<UIPage>& last, UIPage& page) {
    Remove(enabled, &page);
    Prune(enabled);
    if (!enabled.empty()) last = enabled.front();
    UpdateInput(enabled);
}

void UpdateInput(const Pages& enabled) {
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

void Collect(Pages& menus, const engine::SceneObject& owner) {
    if (menus.empty())
        for (const engine::Transform* child : owner.transform().children())
            if (UIPage* page = child->gameObject().GetComponent<UIPage>()) menus.emplace_back(page);
    for (size_t i = 0; i < menus.size(); ++i)
        if (UIPage* page = menus[i].Get()) page->SetIndex(static_cast<int>(i));
}

}  // namespace UIPageList
