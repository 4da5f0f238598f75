#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/UILayout.h"

namespace engine::ui {

float Canvas::ScaleFactor() const {
    const Backend& b = Engine::Current().backend();
    const float w = static_cast<float>(b.ScreenWidth()) / std::max(1.0f, referenceSize.x);
    const float h = static_cast<float>(b.ScreenHeight()) / std::max(1.0f, referenceSize.y);
    // Blend in log space, so that halving one side and doubling the other cancel out.
    return std::exp2(std::lerp(std::log2(std::max(w, 1e-6f)), std::log2(std::max(h, 1e-6f)), heightWeight));
}

Vector2 Canvas::Size() const {
    const Backend& b = Engine::Current().backend();
    return Vector2(static_cast<float>(b.ScreenWidth()), static_cast<float>(b.ScreenHeight())) / ScaleFactor();
}

// Layouts keep a slot per canvas; a destroyed one's slot goes to the next new canvas.
void Canvas::OnDestroyed() { UILayout::ForgetCanvas(this); }

void UIRect::Stretch() {
    anchorLow = {0, 0};
    anchorHigh = {1, 1};
    offset = {0, 0};
    size = {0, 0};
}

Vector2 UIRect::RectSize() const {
    Vector2 parentSize{0, 0};
    if (const Transform* p = transform().parent()) {
        if (const auto* pr = p->sceneObject().Get<UIRect>()) {
            parentSize = pr->RectSize();
        } else if (const auto* canvas = p->sceneObject().Get<Canvas>()) {
            parentSize = canvas->Size();
        }
    }
    return (anchorHigh - anchorLow) * parentSize + size;
}

void Button::Click() {
    if (!interactable) return;
    // Copy: a listener may change the listeners (a page closing itself).
    const auto listeners = m_listeners;
    for (const auto& l : listeners) l();
}

void Slider::SetValue(float v) {
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (v == m_value) return;
    m_value = v;
    const auto listeners = m_listeners;
    for (const auto& l : listeners) l(v);
}

}  // namespace engine::ui
