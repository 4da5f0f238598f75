#pragma once
// An object of a scene: a name, a tag, a layer, a transform and the components it owns.
// Create objects with Scene::CreateObject or engine::CreateObject; destroy them with
// engine::Destroy (deferred to the end of the frame).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ComponentType.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {

class Component;
class Scene;
class Engine;

namespace detail {
// Dependent on C, so that Component need only be complete where this is used.
template <class T, class C>
T* ComponentAs(C* c) {
    return c->template As<T>();
}
}  // namespace detail

class SceneObject : public Referenceable {
public:
    SceneObject(std::string name, Scene* scene);
    ~SceneObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool HasTag(std::string_view tag) const { return m_tag == tag; }
    /// 0..31.
    int layer() const { return m_layer; }
    void SetLayer(int layer);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene* scene() const { return m_scene; }

    bool IsActive() const { return m_active; }
    /// Active and all parents active: only then do its components run.
    bool IsActiveInTree() const;
    void SetActive(bool active);
    bool IsDestroyPending() const { return m_destroyPending; }

    /// Adds a component; on a live object its OnCreate and OnActivate run at once.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        component->m_typeId = detail::ComponentTypeId<T>();
        component->m_kind = &detail::KindOf<T>();
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    T* Get() const {
        for (const auto& c : m_components)
            if (auto* t = detail::ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetAll(std::vector<T*>& out) const {
        for (const auto& c : m_components)
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    }
    /// This object's first T, else the first T among its descendants, depth first.
    template <class T>
    T* GetInChildren(bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInTree()) return nullptr;
        if (T* t = Get<T>()) return t;
        for (Transform* child : m_transform.children())
            if (T* t = child->sceneObject().GetInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInTree()) return;
        GetAll(out);
        for (Transform* child : m_transform.children())
            child->sceneObject().GetAllInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class Transform;
    friend class Engine;
    friend class Component;

    void Attach(std::unique_ptr<Component> component);
    // Calls the activation hooks after a change of own or parent activity.
    void OnHierarchyChanged(bool wasActiveInHierarchy);

    std::string m_name;
    std::string m_tag = "";
    int m_layer = 0;
    Transform m_transform;
    Scene* m_scene;
    bool m_active = true;
    bool m_destroyPending = false;
    uint64_t m_order = 0;   // creation order, for registries kept in object order
    size_t m_slot = 0;      // index in the engine's object list, so that destruction needs no search
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace engine
