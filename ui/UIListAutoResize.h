#pragma once
// Widens a panel to follow the width of a list inside it, never below a minimum width.
#include "engine/Component.h"
#include "engine/ui/UI.h"

class UIListAutoResize : public engine::Component {
public:
    engine::Ref<engine::ui::UIRect> m_holderList;  // scene-set
    engine::Ref<engine::ui::UIRect> m_rect;        // own rectangle, taken at creation when unset
    float m_fXMinSize = 450;
    float m_fItemSize = 0;
    float m_fExtra = 0;

protected:
    void OnCreate() override;
    void OnFrame() override;
};
