/*
 * Raises an element above the ad banner every late frame by adding the banner's height to the
 * offset its layout chose. The component tells its own last write from a layout change by
 * comparing offsets, and puts the layout's offset back on deactivation.
 */
#include "content/ads/KeepClearOfBanner.h"

#include "engine/Transform.h"
#include "services/ZvAdsHandler.h"

namespace content::ads {

namespace {

engine::ui::Canvas* RootCanvasOf(engine::SceneObject& o) {
    engine::ui::Canvas* found = nullptr;
    // The walk goes on to the top of the hierarchy, so the outermost canvas wins over nested ones.
    for (engine::Transform* t = &o.transform(); t; t = t->parent())
        if (auto* c = t->sceneObject().Get<engine::ui::Canvas>()) found = c;
    return found;
}

}  // namespace

void KeepClearOfBanner::OnLateFrame() {
    auto* rect = sceneObject().Get<engine::ui::UIRect>();
    if (!rect) return;
    if (!m_canvas) m_canvas = RootCanvasOf(sceneObject());
    int pixels = 0;
    if (ZvAdsHandler::bInstalled)
        if (ZvAdsHandler* ads = ZvAdsHandler::Instance()) pixels = ads->VisibleBannerHeight();
    const float scale = m_canvas ? m_canvas->ScaleFactor() : 1.0f;
    const float lift = scale > 0 ? static_cast<float>(pixels) / scale : static_cast<float>(pixels);
    // An offset equal to the last write is not a new base. With base 20 and lift 60 it writes 80;
    // taking 80 as the base next frame would give 140 and keep climbing.
    if (!m_placed || rect->offset.x != m_written.x || rect->offset.y != m_written.y) m_base = rect->offset;
    m_lift = lift;
    rect->offset = {m_base.x, m_base.y + lift};
    m_written = rect->offset;
    m_placed = true;
}

void KeepClearOfBanner::OnDeactivate() {
    auto* rect = sceneObject().Get<engine::ui::UIRect>();
    // Restores only its own write; an offset set by something else since then is left alone.
    if (rect && m_placed && rect->offset.x == m_written.x && rect->offset.y == m_written.y) rect->offset = m_base;
    m_placed = false;
    m_lift = 0;
}

void KeepClearOfBannerOn(engine::SceneObject& element) {
    if (!element.Get<KeepClearOfBanner>()) element.Add<KeepClearOfBanner>();
}

void KeepChildrenClearOfBanner(engine::SceneObject& parent) {
    for (engine::Transform* child : parent.transform().children())
        if (child->sceneObject().Get<engine::ui::UIRect>()) KeepClearOfBannerOn(child->sceneObject());
}

}  // namespace content::ads
