#include "shell/DestroyOwnObject.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"

void DestroyOwnObject::Start() {
    const std::vector<engine::Transform*> children = transform().children();
    if (!destroyChildren)
        for (engine::Transform* child : children) child->SetParent(nullptr);
    if (pushChildAmount != 0) {
        const engine::Vector3 centre = transform().position();
        for (engine::Transform* child : children) {
            engine::Rigidbody* body = child->gameObject().GetComponent<engine::Rigidbody>();
            if (!body) continue;
            body->AddForce((child->position() - centre) * pushChildAmount);
            body->AddTorque(engine::Random::InsideUnitSphere());
        }
    }
    if (destroySound) engine::AudioSource::PlayClipAtPoint(destroySound, transform().position());
    if (destroySoundTwo) engine::AudioSource::PlayClipAtPoint(destroySoundTwo, transform().position());
    engine::Destroy(gameObject(), delay);
}
