#include "shell/RotateObject.h"

#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"

void RotateObject::OnActivate() {
    // Only a body on this object itself is turned; a child's body goes its own way.
    thisRB = Get<engine::RigidBody>();
    thisTransform = &transform();
    m_hasPending = false;
}

void RotateObject::OnFrame() {
    const engine::Vector3 step = rotation * engine::Time::Delta();
    engine::RigidBody* body = thisRB.Get();
    if (!body || body->kinematic) {
        if (space == Space::Self)
            thisTransform->Rotate(step);
        else
            thisTransform->SetRotation(engine::EulerToQuaternion(step) * thisTransform->Rotation());
        return;
    }
    const engine::Quaternion from = m_hasPending ? m_pendingRotation : body->Rotation();
    m_pendingRotation = from * engine::EulerToQuaternion(step);
    m_hasPending = true;
    body->TurnTo(m_pendingRotation);
}

// Runs just before each physics step, which carries out the pending turn.
void RotateObject::OnPhysicsStep() { m_hasPending = false; }
