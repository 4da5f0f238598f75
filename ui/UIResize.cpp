#include "ui/UIResize.h"

#include <cmath>

#include "engine/ui/UIPlacement.h"

void UIResize::OnCreate() {
    if (!m_rect) m_rect.Reset(Get<engine::ui::UIRect>());
    if (m_rect) m_vSize = m_rect->size;
}

void UIResize::OnFrame() {
    engine::ui::Canvas* canvas = m_canvas.Get();
    if (!canvas) return;
    const float scale = canvas->ScaleFactor();
    // A vanished screen gives a scale of (almost) nothing and sizes of nothing or infinity:
    // keep the last size until the screen is back.
    if (!std::isfinite(scale) || scale < 1e-4f) return;
    const engine::Vector3 begin = engine::ui::WorldPosition(*m_beginMarker);
    const engine::Vector3 end = engine::ui::WorldPosition(*m_endMarker);
    if (m_bYAxis)
        m_vSize.y = std::abs(end.y - begin.y) / scale;
    else
        m_vSize.x = std::abs(end.x - begin.x) / scale;
    m_rect->size = m_vSize;
}
