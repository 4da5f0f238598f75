#include "shell/RandomForce.h"

#include "engine/physics/Physics.h"
#include "game/QelTouchSlicer.h"

namespace {
// A zero direction stays zero instead of turning into NaN.
engine::Vector3 Normalised(const engine::Vector3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : engine::Vector3(0);
}
}  // namespace

void RandomForce::OnEnable() {
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    if (!body) return;
    engine::Vector3 v = Normalised(Normalised(m_dir) + transform().forward() * 0.25f) * 4000.0f;
    if (const QelTouchSlicer* slicer = QelTouchSlicer::currentSlicer.Get()) {
        const float s = slicer->GetSlicerSpeedFactor();
        v *= 3 * s + 0.5f;
        const engine::Vector3 w = Normalised(v) * 3.14159265f * 3.0f * (s + 1);
        body->SetAngularVelocity({w.x, w.x, w.z});
    }
    body->SetVelocity(v * 0.01f);
}
