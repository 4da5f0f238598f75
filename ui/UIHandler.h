#pragma once
// The page handler: owns every page of the game (its direct children), keeps the stack of opened
// pages and the list of enabled ones, and gives input only to the pages down to the topmost modal
// one. Pages are named by their exact type:
//     UIHandler::I()->GotoMenu(typeid(UIHud), false, false);
// The first handler is kept across scene loads; a later one destroys its own object.
#include <typeindex>
#include <typeinfo>

#include "engine/Ref.h"
#include "engine/audio/Audio.h"
#include "ui/UIPageList.h"

class UIHandler : public UIPageList {
public:
    /// The handler, or empty when none was created (it is never created on demand).
    static engine::Ref<UIHandler> I() { return _instanceT; }

    int m_nSortingOrder = 0;
    engine::Ref<engine::AudioSource> m_audio;  // the click sound

    int SortingOrder() const { return m_nSortingOrder; }
    void SetSortingOrder(int n) { m_nSortingOrder = n; }

    using UIPageList::GotoMenu;
    /// Opens a given page (it need not be one of m_menus).
    void GotoMenu(UIPage& gotoPage, bool bReplaceStack);
    /// Closes the current page and reopens the one below it; nothing on an empty stack.
    void PopMenu();
    /// Disables and hides every page and empties the stack.
    void HideAllMenus() override;
    void ClearMenuStack() { m_menuStack.clear(); }

    /// The first page of exactly type T on the stack, bottom first, or empty.
    template <class T>
    engine::Ref<T> GetUIPage() const {
        for (const auto& ref : m_menuStack)
            if (UIPage* page = ref.Get(); page && typeid(*page) == typeid(T)) return static_cast<T*>(page);
        return nullptr;
    }
    void UpdateSortingOrder(std::type_index menuType) { RaiseSortingOrder(menuType, m_nSortingOrder); }
    /// Some enabled page is modal.
    bool HaveModalNode() const;

    /// The click of page buttons: the handler's audio source, when sound is on.
    static void ButtonClicked();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    static inline engine::Ref<UIHandler> _instanceT;
};
