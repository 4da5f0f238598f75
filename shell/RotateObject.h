#pragma once
// Constant spin. A free rigid body is turned through the physics (so that its colliders sweep);
// without one, or when it is kinematic, the transform is turned directly.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class RigidBody;
}

class RotateObject : public engine::Component {
public:
    enum class Space { Self, World };

    engine::Vector3 rotation{0};         // scene-set, degrees per second about each axis
    Space space = Space::Self;           // scene-set
    engine::Ref<engine::RigidBody> thisRB;  // found when enabled
    engine::Transform* thisTransform = nullptr;

protected:
    void OnActivate() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    // The turn asked for since the last physics step: frames outnumber steps, and each
    // frame's turn must add to it, not replace it.
    engine::Quaternion m_pendingRotation{1, 0, 0, 0};
    bool m_hasPending = false;
};
