/*
 * Registers named object templates in the current engine and builds scene objects from them.
 * Instantiate creates the root, lets the template's build function fill it and then places it, all
 * within one construction scope.
 */
#include "engine/Templates.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "EngineState.h"

namespace engine {

namespace Templates {

const Template& Register(std::string name, std::function<void(SceneObject&)> build) {
    auto& all = Engine::Current().m_state->templates;
    // The name is copied here because the next statement moves it into the key.
    auto t = std::make_unique<Template>(Template{name, std::move(build)});
    auto& slot = all[std::move(name)];
    if (slot) {
        *slot = std::move(*t);  // keep the address that fields already hold
    } else {
        slot = std::move(t);
    }
    return *slot;
}

const Template* Find(std::string_view name) {
    auto& all = Engine::Current().m_state->templates;
    auto it = all.find(name);
    return it == all.end() ? nullptr : it->second.get();
}

}  // namespace Templates

SceneObject& Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    Engine& e = Engine::Current();
    Engine::ConstructionScope scope(e);
    SceneObject& root = e.CreateObject(t.name, nullptr, parent);
    if (t.build) {
        try {
            t.build(root);
        } catch (const std::exception& ex) {
            // The partly built object is kept and still returned. Only exceptions derived from
            // std::exception are caught.
            Log::Error("building template " + t.name + " failed: " + ex.what());
        }
    }
    // Placed last, so this world pose overrides one set by the build function.
    root.transform().SetPose(position, rotation);
    return root;
}

}  // namespace engine
