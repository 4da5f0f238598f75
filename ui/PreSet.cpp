#include "ui/PreSet.h"

#include <vector>

#include "engine/Engine.h"

void PreSet::SetUp(bool) {}

void PreSet::Awake() { SetUp(false); }

void PreSet::SetUpS(engine::SceneObject* obj) {
    std::vector<PreSet*> found;
    if (obj)
        obj->GetComponentsInChildren(found, true);
    else
        engine::Engine::Current().FindObjectsOfType(found, true);
    for (PreSet* p : found) p->SetUp(true);
}
