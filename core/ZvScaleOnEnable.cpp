#include "core/ZvScaleOnEnable.h"

#include <limits>

#include "core/CombineEffect.h"
#include "core/ZvMath.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Zv {

void ZvScaleOnEnableBase::OnCreate() { m_orgScale = transform().LocalScale(); }

void ZvScaleOnEnableBase::OnActivate() {
    m_timer = -m_delayTimer;
    transform().SetLocalScale(engine::Vector3(0));
}

void ZvScaleOnEnableBase::Step(float dt) {
    transform().SetLocalScale(m_orgScale * Math::ScaleHandler2(true, 1, m_timer, m_scaleAmp));
    const float before = m_timer;
    m_timer += dt;
    constexpr float kTiny = std::numeric_limits<float>::min();
    if (before <= kTiny && m_timer > kTiny)
        if (CombineEffect* effect = m_effect.Get()) effect->Play();
}

void ZvScaleOnEnable::OnFrame() { Step(engine::Time::Delta()); }

// The real frame delta: a fixed step per drawn frame would tie the pop's speed to the frame rate.
void ZvScaleOnEnableIgnoreTimeScale::OnLateFrame() { Step(engine::Time::RealDelta()); }

}  // namespace Zv
