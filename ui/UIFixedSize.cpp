/*
 * Rescales an image's object when its sprite differs from the last one seen, always starting from
 * the scale stored at creation.
 */
#include "ui/UIFixedSize.h"

#include "engine/Transform.h"

void UIFixedSize::OnCreate() {
    m_image.Reset(Get<engine::ui::Image>());
    m_transform.Reset(Get<engine::ui::UIRect>());
    m_vOrgScale = transform().LocalScale();
    if (m_image) m_overrideSprite = m_image->sprite;
}

void UIFixedSize::OnActivate() { UpdateSize(); }

void UIFixedSize::UpdateSize() {
    const engine::TexturePtr& shown = m_image->sprite;
    if (shown == m_overrideSprite) return;
    m_overrideSprite = shown;
    // A missing or empty sprite would give 0/0: keep the last good scale.
    if (!shown || shown->width <= 0 || shown->height <= 0) return;
    const float w = static_cast<float>(shown->width), h = static_cast<float>(shown->height);
    // A 200 by 100 sprite keeps x and halves y; a 100 by 200 one halves x and keeps y.
    transform().SetLocalScale({m_vOrgScale.x * (w > h ? 1.0f : w / h), m_vOrgScale.y * (w > h ? h / w : 1.0f), m_vOrgScale.z});
}
