#pragma once
// Pre-made, reusable instances of one template. An instance is free while it is inactive;
// launched objects come back by being deactivated.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class SceneObject;
struct Template;
}  // namespace engine

class ObjectPoolScript : public engine::Component {
public:
    const engine::Template* pooledObject = nullptr;  // scene-set
    int32_t pooledAmount = 20;
    bool willGrow = true;
    std::vector<engine::Ref<engine::SceneObject>> pooledObjects;

    /// A free instance (inactive), a grown one, or null when all are busy and the pool may
    /// not grow, or when it has no template.
    engine::SceneObject* GetPooledObject();
    /// The most instances out at once so far, counting the one just handed out: what
    /// pooledAmount must cover for the pool never to grow.
    int32_t MostInUse() const { return m_mostInUse; }

protected:
    void OnFirstFrame() override;

private:
    engine::SceneObject* MakeInstance();
    int32_t m_mostInUse = 0;
};
