#include "shell/RandomForce.h"

#include <numbers>

#include "engine/physics/Physics.h"
#include "game/QelTouchSlicer.h"

namespace {
// A zero direction stays zero instead of turning into NaN.
engine::Vector3 Normalised(const engine::Vector3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : engine::Vector3(0);
}
}  // namespace

void RandomForce::OnActivate() {
    engine::RigidBody* body = Get<engine::RigidBody>();
    if (!body) return;
    engine::Vector3 v = Normalised(Normalised(m_dir) + transform().Forward() * 0.25f) * 4000.0f;
    if (const QelTouchSlicer* slicer = QelTouchSlicer::currentSlicer.Get()) {
        const float s = slicer->GetSlicerSpeedFactor();
        v *= 3 * s + 0.5f;
        // The spin axis is the flight direction itself; reusing its x part for the y axis
        // would tip the axis off the flight for no gain.
        body->SetSpin(Normalised(v) * std::numbers::pi_v<float> * 3.0f * (s + 1));
    }
    body->SetVelocity(v * 0.01f);
}
