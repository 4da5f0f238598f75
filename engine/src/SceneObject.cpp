/*
 * Keeps an object's name, layer, active flag and components, and tells the engine when its
 * effective activity changes. An object is active in the tree only if it and all its ancestors
 * are. SetActive and Transform::SetParent therefore note the old state before their change and
 * pass it to OnHierarchyChanged, which propagates only a real flip.
 */
#include "engine/SceneObject.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "EngineState.h"

namespace engine {

SceneObject::SceneObject(std::string name, Scene* scene) : m_name(std::move(name)), m_transform(*this), m_scene(scene) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("layer " + std::to_string(layer) + " of " + m_name + " is outside 0..31");
        return;
    }
    m_layer = layer;
}

bool SceneObject::IsActiveInTree() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (!t->sceneObject().m_active) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (m_active == active) return;
    const bool was = IsActiveInTree();
    m_active = active;
    m_transform.TouchTree();
    OnHierarchyChanged(was);
}

void SceneObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
    const bool now = IsActiveInTree();
    // Switching on a child of an inactive parent stops here: it was inactive in the tree and still
    // is.
    if (now == wasActiveInHierarchy || m_destroyPending) return;
    Engine::Current().PropagateActivation(*this, now);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_owner = this;
    Engine& engine = Engine::Current();
    // The counter belongs to the engine, so later attachments get higher numbers across all
    // objects.
    c.m_order = engine.m_state->nextOrder++;
    m_components.push_back(std::move(component));
    m_transform.TouchTree();
    Engine& e = Engine::Current();
    // Components of an object still being built are not activated here. The depth test spares the
    // search outside construction.
    const bool deferred = e.m_state->constructionDepth > 0 &&
                          std::find(e.m_state->underConstruction.begin(), e.m_state->underConstruction.end(), this) != e.m_state->underConstruction.end();
    if (!deferred && IsActiveInTree() && !m_destroyPending) e.ActivateComponent(c);
}

}  // namespace engine
