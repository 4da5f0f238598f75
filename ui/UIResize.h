#pragma once
// Sizes a panel to the distance between two marker rectangles, on x or (m_bYAxis) on y.
#include "engine/Component.h"
#include "engine/ui/UI.h"

class UIResize : public engine::Component {
public:
    engine::Ref<engine::ui::Canvas> m_canvas;  // scene-set; nothing happens while it is unset
    engine::Ref<engine::ui::UIRect> m_beginMarker, m_endMarker;
    bool m_bYAxis = false;
    engine::Ref<engine::ui::UIRect> m_rect;  // own rectangle, taken at creation when unset
    engine::Vector2 m_vSize{0, 0};

protected:
    void OnCreate() override;
    void OnFrame() override;
};
