#include "shell/GlowEffect.h"

#include <cmath>
#include <numbers>

#include "engine/Time.h"
#include "engine/Transform.h"

void GlowEffect::OnCreate() {
    if (!m_image) m_image = Get<engine::ui::Image>();
    m_orgScale = transform().LocalScale();
    if (engine::ui::Image* image = m_image.Get()) m_glowCol = image->color;
}

void GlowEffect::OnFrame() {
    engine::ui::Image* image = m_image.Get();
    if (!image) return;
    // Reduced to one period of each motion first, so that hours of play keep the steps smooth.
    const double t = engine::Time::GameSecondsExact();
    const float wave = static_cast<float>(std::sin(std::numbers::pi * std::fmod(t, 2.0)));
    m_glowCol.a = wave * 0.2f + 0.8f;
    image->color = m_glowCol;
    engine::Transform& look = image->transform();
    look.SetLocalEulerAngles({0, 0, static_cast<float>(-45 * std::fmod(t, 8.0))});
    look.SetLocalScale(m_orgScale * (wave * 0.1f + 0.9f));
}
