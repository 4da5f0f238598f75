#pragma once
// The page bookkeeping both page handlers are built on: the pages, the stack of opened ones, the
// enabled list that decides which pages take input, and the exact-type look-ups. The handlers add
// their instance, their drawing-order counter and their own ways of hiding and popping.
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "ui/UIPage.h"

class UIPageList : public engine::Component {
public:
    using Pages = std::vector<engine::Ref<UIPage>>;

    Pages m_menus;      // every page; from the direct children when empty
    Pages m_menuStack;  // opened pages, last = current
    engine::Ref<UIPage> m_lasMenu;  // the topmost enabled page
    Pages m_activedMenus;           // enabled pages, highest drawing order first

    const Pages& ActivedMenus() const { return m_activedMenus; }

    /// Opens the page of that type on the stack; the current page fades out and stays on the stack
    /// unless bReplaceLast removes it, or bReplaceStack empties the stack first. No page, no change.
    void GotoMenu(std::type_index menuType, bool bReplaceStack = false, bool bReplaceLast = false);
    /// Hides the pages the handler's way, then shows the page at nIndex (modulo the page count).
    void GotoMenu(int nIndex);
    /// Each handler hides its own way: with or without disabling, emptying the stack or not.
    virtual void HideAllMenus() = 0;

    /// The top of the stack, or empty.
    engine::Ref<UIPage> GetCurrMenu() const;
    bool IsCurrMenu(std::type_index menuType) const;
    engine::Ref<UIPage> GetMenu(std::type_index menuType) const;
    template <class T>
    engine::Ref<T> GetMenu() const {
        return static_cast<T*>(GetMenu(typeid(T)).Get());
    }
    engine::Ref<engine::SceneObject> GetMenuObj(std::type_index menuType) const;
    /// The page's object is active (itself, whatever its parents).
    bool IsMenuShowing(std::type_index menuType) const;
    bool IsMenuNotShowing(std::type_index menuType) const { return !IsMenuShowing(menuType); }
    /// A page of that type is in the enabled list.
    bool IsMenuEnabled(std::type_index menuType) const;
    void Show(std::type_index menuType, bool bShow);
    void Enable(std::type_index menuType, bool bEnable);

    /// Called by pages from Enable.
    void OnMenuEnable(UIPage& menu);
    void OnMenuDisable(UIPage& menu);

protected:
    /// Keeps the handler across scene loads and learns its pages, so that a page opened before the
    /// first frame (the main menu opens its home page in the frame that creates the handler) is found.
    void KeepWithPages();
    /// Fills an empty page array from the page of each direct child, and numbers the pages.
    void CollectPages();
    /// Raises, then deactivates and reactivates the page around enabling it, so that its activation
    /// work runs again on every opening.
    static void Open(UIPage& page);
    /// Opens the page and puts it on top of the stack, taking it out of the stack first.
    void Push(UIPage& page);
    /// Disables the top page and takes it off the stack; the page below it, or null.
    UIPage* PopTop();
    void PruneStack();
    /// Raises that page to the top of the drawing order, fixed order or not.
    void RaiseSortingOrder(std::type_index menuType, int& counter);
};
