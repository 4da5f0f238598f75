/*
 * Runs the full set-up over many components, collecting them all first and then calling
 * SetUp(true) on each.
 */
#include "ui/PreSet.h"

#include <vector>

#include "engine/Engine.h"

void PreSet::SetUp(bool) {}

void PreSet::OnCreate() { SetUp(false); }

void PreSet::SetUpS(engine::SceneObject* obj) {
    std::vector<PreSet*> found;
    if (obj)
        obj->GetAllInChildren(found, true);
    else
        engine::Engine::Current().FindAll(found, true);
    for (PreSet* p : found) p->SetUp(true);
}
