#include "shell/DestroyOwnObject.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"

void DestroyOwnObject::OnFirstFrame() {
    const std::vector<engine::Transform*> children = transform().children();
    if (!destroyChildren)
        for (engine::Transform* child : children) child->SetParent(nullptr);
    if (pushChildAmount != 0) {
        const engine::Vector3 centre = transform().Position();
        for (engine::Transform* child : children) {
            engine::RigidBody* body = child->sceneObject().Get<engine::RigidBody>();
            if (!body) continue;
            body->ApplyForce((child->Position() - centre) * pushChildAmount);
            body->ApplyTorque(engine::Random::PointInBall());
        }
    }
    if (destroySound) engine::Audio::PlayAt(destroySound, transform().Position());
    if (destroySoundTwo) engine::Audio::PlayAt(destroySoundTwo, transform().Position());
    engine::Destroy(sceneObject(), delay);
}
