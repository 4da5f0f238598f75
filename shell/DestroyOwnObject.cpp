#include "shell/DestroyOwnObject.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"
#include "game/CutEffectPool.h"

void DestroyOwnObject::Begin() {
    if (m_begun) return;
    m_begun = true;
    // Only a copy of the list lets the children leave while we walk it; kept in a member so that
    // a pooled copy, started again and again, reuses its room.
    std::vector<engine::Transform*>& children = m_children;
    if (!destroyChildren || pushChildAmount != 0) children.assign(transform().children().begin(), transform().children().end());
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
    CutEffectPool::Remove(sceneObject(), delay);
}
