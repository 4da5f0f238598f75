#include "shell/BGAccelerometer.h"

#include <algorithm>

#include "core/ZvHelper.h"
#include "core/ZvMath.h"
#include "engine/Engine.h"
#include "engine/Time.h"

void BGAccelerometer::OnActivate() {
    // Taken once: a background switched off mid-tilt would otherwise rest tilted from then on.
    if (m_hasRest) return;
    m_randomOrgRot = transform().LocalEulerAngles();
    m_hasRest = true;
}

void BGAccelerometer::OnFrame() {
    using Zv::ZvHelper::GetNegativeAngle;
    const engine::Vector3 raw = engine::GetInput().Acceleration();
    const float ax = std::clamp(raw.x, -1.0f, 1.0f);
    const float ay = std::clamp(raw.y, -1.0f, 1.0f);
    const engine::Vector3 angles = transform().LocalEulerAngles();
    const float cx = GetNegativeAngle(angles.x);
    const float cy = GetNegativeAngle(angles.y);
    const float dx = GetNegativeAngle(m_randomOrgRot.x + ay * m_maxDeltaRot.x);
    const float dy = GetNegativeAngle(m_randomOrgRot.y + ax * m_maxDeltaRot.y);
    const float maxStep = 90 * engine::Time::Delta();
    const float sx = Zv::Math::StepToDesiredValue(cx, dx, maxStep);
    const float sy = Zv::Math::StepToDesiredValue(cy, dy, maxStep);
    // The rest roll is kept: a background laid at an angle stays at it.
    transform().SetLocalEulerAngles({cx + 0.25f * sx, cy + 0.25f * sy, m_randomOrgRot.z});
}
