#pragma once
// The page handler: owns every page of the game (its direct children), keeps the stack of opened
// pages and the list of enabled ones, and gives input only to the pages down to the topmost modal
// one. Pages are named by their exact type:
//     UIHandler::I()->GotoMenu(typeid(UIHud), false, false);
// The first handler is kept across scene loads; a later one destroys its own object.
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/Audio.h"
#include "ui/UIPage.h"

class UIHandler : public engine::Component {
public:
    /// The handler, or empty when none was created (it is never created on demand).
    static engine::Ref<UIHandler> I() { return _instanceT; }

    std::vector<engine::Ref<UIPage>> m_menus;      // every page; from the direct children when empty
    std::vector<engine::Ref<UIPage>> m_menuStack;  // opened pages, last = current
    int m_nSortingOrder = 0;
    engine::Ref<UIPage> m_lasMenu;                   // the topmost enabled page
    std::vector<engine::Ref<UIPage>> m_activedMenus;  // enabled pages, highest drawing order first
    engine::Ref<engine::AudioSource> m_audio;         // the click sound

    int SortingOrder() const { return m_nSortingOrder; }
    void SetSortingOrder(int n) { m_nSortingOrder = n; }
    const std::vector<engine::Ref<UIPage>>& ActivedMenus() const { return m_activedMenus; }

    /// Opens the page of that type on the stack; the current page fades out and stays on the stack
    /// unless bReplaceLast removes it, or bReplaceStack empties the stack first. No page, no change.
    void GotoMenu(std::type_index menuType, bool bReplaceStack = false, bool bReplaceLast = false);
    /// Opens a given page (it need not be one of m_menus).
    void GotoMenu(UIPage& gotoPage, bool bReplaceStack);
    /// Hides every page, then shows the page at nIndex (modulo the page count); the stack stays empty.
    void GotoMenu(int nIndex);
    /// Closes the current page and reopens the one below it; nothing on an empty stack.
    void PopMenu();
    /// Disables and hides every page and empties the stack.
    void HideAllMenus();
    void ClearMenuStack() { m_menuStack.clear(); }

    /// The top of the stack, or empty.
    engine::Ref<UIPage> GetCurrMenu() const;
    bool IsCurrMenu(std::type_index menuType) const;
    engine::Ref<UIPage> GetMenu(std::type_index menuType) const;
    template <class T>
    engine::Ref<T> GetMenu() const {
        return static_cast<T*>(GetMenu(typeid(T)).Get());
    }
    engine::Ref<engine::SceneObject> GetMenuObj(std::type_index menuType) const;
    /// The first page of exactly type T on the stack, bottom first, or empty.
    template <class T>
    engine::Ref<T> GetUIPage() const {
        for (const auto& ref : m_menuStack)
            if (UIPage* page = ref.Get(); page && typeid(*page) == typeid(T)) return static_cast<T*>(page);
        return nullptr;
    }
    /// The page's object is active (itself, whatever its parents).
    bool IsMenuShowing(std::type_index menuType) const;
    bool IsMenuNotShowing(std::type_index menuType) const { return !IsMenuShowing(menuType); }
    /// A page of that type is in the enabled list.
    bool IsMenuEnabled(std::type_index menuType) const;
    void Show(std::type_index menuType, bool bShow);
    void Enable(std::type_index menuType, bool bEnable);
    /// Raises that page to the top of the drawing order, fixed order or not.
    void UpdateSortingOrder(std::type_index menuType);

    /// Called by pages from Enable.
    void OnMenuEnable(UIPage& menu);
    void OnMenuDisable(UIPage& menu);
    /// Some enabled page is modal.
    bool HaveModalNode() const;

    /// The click of page buttons: the handler's audio source, when sound is on.
    static void ButtonClicked();

protected:
    void Awake() override;
    void Start() override;

private:
    static inline engine::Ref<UIHandler> _instanceT;
};
