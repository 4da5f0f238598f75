/*
 * Shake arms a pulse; each OnUpdate then ages it and turns it into a scale.
 */
#include "core/ZvShake.h"

#include <cmath>
#include <numbers>

#include "engine/Time.h"

namespace Zv {

void ZvShake::Shake(float lvl) {
    m_timer = 0;
    m_magnitube = SHAKE_MAGNITUBE;
    m_lvlFactor = lvl;
}

engine::Vector3 ZvShake::OnUpdate() { return OnUpdate(engine::Time::Delta()); }

engine::Vector3 ZvShake::OnUpdate(float dt) {
    if (m_magnitube <= 0) return {1, 1, 1};
    m_timer += dt;
    m_magnitube -= SHAKE_MAGNITUBE_LOSS * dt;
    const float s = std::sin(m_timer * 2 * std::numbers::pi_v<float> / SHAKE_PERIOD);
    constexpr float kSwing = 0.4f;
    // Squaring the sine gives a bulge every 0.3 s; level 1 at 0.15 s yields 0.4 * 0.425 = 0.17.
    const float a = kSwing * m_lvlFactor * m_magnitube * s * s;
    return {1 + a, 1 - a, 1};
}

}  // namespace Zv
