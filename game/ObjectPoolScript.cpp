#include "game/ObjectPoolScript.h"

#include "engine/Engine.h"
#include "engine/Log.h"

void ObjectPoolScript::OnFirstFrame() {
    if (!pooledObject) {
        engine::Log::Warning("ObjectPoolScript " + name() + ": no template, the pool stays empty");
        return;
    }
    for (int32_t i = 0; i < pooledAmount; ++i) {
        if (engine::SceneObject* instance = MakeInstance()) pooledObjects.emplace_back(instance);
    }
}

engine::SceneObject* ObjectPoolScript::MakeInstance() {
    if (!pooledObject) return nullptr;
    engine::SceneObject& instance = engine::Instantiate(*pooledObject);
    instance.SetActive(false);
    return &instance;
}

engine::SceneObject* ObjectPoolScript::GetPooledObject() {
    for (auto& slot : pooledObjects) {
        engine::SceneObject* instance = slot.Get();
        // An instance on its way out would vanish at the end of this frame: treat it as gone.
        if (!instance || instance->IsDestroyPending()) {
            instance = MakeInstance();
            slot.Reset(instance);
            return instance;
        }
        if (!instance->IsActiveInTree()) return instance;
    }
    if (!willGrow) return nullptr;
    engine::SceneObject* instance = MakeInstance();
    if (instance) pooledObjects.emplace_back(instance);
    return instance;
}
