/*
 * Creates objects in a scene and finds its roots, both through the current engine's object list.
 */
#include "engine/Scene.h"

#include "engine/Engine.h"

namespace engine {

SceneObject& Scene::CreateObject(std::string name, std::string tag, Transform* parent) {
    SceneObject& o = Engine::Current().CreateObject(std::move(name), this, parent);
    o.SetTag(std::move(tag));
    return o;
}

// Appends to out without clearing it, and scans the objects of all scenes.
void Scene::RootObjects(std::vector<SceneObject*>& out) const {
    for (const auto& o : Engine::Current().objects())
        if (o->scene() == this && !o->transform().parent()) out.push_back(o.get());
}

}  // namespace engine
