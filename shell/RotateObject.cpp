#include "shell/RotateObject.h"

#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"

void RotateObject::OnEnable() {
    // Only a body on this object itself is turned; a child's body goes its own way.
    thisRB = GetComponent<engine::Rigidbody>();
    thisTransform = &transform();
    m_hasPending = false;
}

void RotateObject::Update() {
    const engine::Vector3 step = rotation * engine::Time::DeltaTime();
    engine::Rigidbody* body = thisRB.Get();
    if (!body || body->isKinematic) {
        if (space == Space::Self)
            thisTransform->Rotate(step);
        else
            thisTransform->SetRotation(engine::EulerToQuaternion(step) * thisTransform->rotation());
        return;
    }
    const engine::Quaternion from = m_hasPending ? m_pendingRotation : body->rotation();
    m_pendingRotation = from * engine::EulerToQuaternion(step);
    m_hasPending = true;
    body->MoveRotation(m_pendingRotation);
}

// Runs just before each physics step, which carries out the pending turn.
void RotateObject::FixedUpdate() { m_hasPending = false; }
