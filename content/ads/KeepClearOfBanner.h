#pragma once
// Lifts a bottom-row element by the height of the ad banner on screen, so the banner never
// covers it. It adds to whatever offset the page's own layout gives the element, and takes a
// new layout (a resize) as its new base.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/UI.h"

namespace content::ads {

class KeepClearOfBanner : public engine::Component {
public:
    /// Canvas pixels the element is lifted by now.
    float Lift() const { return m_lift; }

protected:
    void OnLateFrame() override;
    void OnDeactivate() override;

private:
    engine::Ref<engine::ui::Canvas> m_canvas;
    engine::Vector2 m_base{0, 0}, m_written{0, 0};
    bool m_placed = false;  // m_written is what this component last wrote
    float m_lift = 0;
};

/// Adds the component to `element` (which needs a UIRect).
void KeepClearOfBannerOn(engine::SceneObject& element);
/// ... and to every direct child of `parent` that has a UIRect.
void KeepChildrenClearOfBanner(engine::SceneObject& parent);

}  // namespace content::ads
