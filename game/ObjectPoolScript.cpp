/*
 * Fills a list with inactive copies of a template on the first frame, then lends them out by
 * scanning that list in order. No slot is marked as taken: a copy counts as busy while it is
 * active in the tree, so a caller must activate what it receives before asking again, or it may
 * get the same one twice.
 */
#include "game/ObjectPoolScript.h"

#include <algorithm>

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
    engine::SceneObject* found = nullptr;
    // Starts at 1 for the instance about to be handed out: with three others active the result is
    // 4. The scan goes on after a find so that busy slots further down are counted too.
    int32_t inUse = 1;
    for (auto& slot : pooledObjects) {
        engine::SceneObject* instance = slot.Get();
        if (found) {
            inUse += instance && !instance->IsDestroyPending() && instance->IsActiveInTree();
            continue;
        }
        // An instance on its way out would vanish at the end of this frame: treat it as gone.
        if (!instance || instance->IsDestroyPending()) {
            found = MakeInstance();
            slot.Reset(found);
        } else if (!instance->IsActiveInTree()) {
            found = instance;
        } else {
            ++inUse;
        }
    }
    if (!found) {
        if (!willGrow) return nullptr;
        found = MakeInstance();
        if (found) pooledObjects.emplace_back(found);
    }
    if (found) m_mostInUse = std::max(m_mostInUse, inUse);
    return found;
}
