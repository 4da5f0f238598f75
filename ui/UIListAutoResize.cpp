#include "ui/UIListAutoResize.h"

#include <algorithm>

void UIListAutoResize::OnCreate() {
    if (!m_rect) m_rect.Reset(Get<engine::ui::UIRect>());
}

void UIListAutoResize::OnFrame() {
    const float width = std::max(m_fXMinSize, m_holderList->RectSize().x - m_fItemSize + m_fExtra);
    engine::ui::UIRect& own = *m_rect;
    // Through the size delta, so a rectangle stretched by its anchors ends up as wide too.
    own.size.x += width - own.RectSize().x;
}
