/*
 * Scales from the size read at creation, not the current one, so factors don't pile up: base 2 at
 * 1.5 stays 3.
 */
#include "ui/UISnapItem.h"

#include "engine/Time.h"
#include "engine/Transform.h"

void UISnapItem::SetUp(bool) {
    m_rectTM.Reset(Get<engine::ui::UIRect>());
    m_TM = &transform();
}

void UISnapItem::OnCreate() {
    PreSet::OnCreate();
    m_orgScale = transform().LocalScale();
}

void UISnapItem::OnFrame() {
    if (m_scaleFactor != 1) transform().SetLocalScale(m_orgScale * m_scaleFactor);
    m_timeSinceSelected = m_isCurrItem ? m_timeSinceSelected + engine::Time::Delta() : 0.0f;
}
