#include "ui/UIScalable.h"

#include "engine/ui/UI.h"

void UIScalable::OnFirstFrame() {
    if (m_started) return;
    m_started = true;
    auto* image = Get<engine::ui::Image>();
    if (!image) return;
    // Same texture, now drawn sliced with these borders.
    image->type = engine::ui::Image::Type::Sliced;
    image->border = m_border;
}
