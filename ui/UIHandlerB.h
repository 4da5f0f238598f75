#pragma once
// The second page handler of the framework. It keeps pages and a stack like UIHandler, with a
// drawing-order counter shared by all its instances, no click sound, a HideAllMenus that only
// hides (the stack stays) and a PopMenu that only re-enables the page below. Its pages still
// report to UIHandler::I() for drawing order and input.
#include <typeindex>

#include "engine/Ref.h"
#include "ui/UIPageList.h"

class UIHandlerB : public UIPageList {
public:
    /// The handler, or empty; cleared when that handler is destroyed.
    static engine::Ref<UIHandlerB> I() { return _instance; }

    static int SortingOrder() { return m_nSortingOrder; }
    static void SetSortingOrder(int n) { m_nSortingOrder = n; }

    /// Disables the current page and enables the one below; nothing on an empty stack.
    void PopMenu();
    /// Hides every page; the stack is kept.
    void HideAllMenus() override;
    void UpdateSortingOrder(std::type_index menuType) { RaiseSortingOrder(menuType, m_nSortingOrder); }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    static inline engine::Ref<UIHandlerB> _instance;
    static inline int m_nSortingOrder = 0;
};
