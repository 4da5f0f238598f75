#pragma once
// Helpers shared by the single-instance component bases (ZvSingleton, Singleton, TSingleton).
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Engine.h"

namespace Zv::detail {

/// A token that lives exactly as long as the running engine. Class-level state stamped with it
/// can tell a later engine from the one that set it (tests run many engines in one process, often
/// at the same address), so a quitting flag left by the last engine does not outlive it.
/// Main thread; needs a running engine.
std::shared_ptr<const void> EngineRun();

/// The readable, namespace-qualified name of a type ("Zv::ZvAudioManager").
std::string TypeName(const std::type_info& type);

enum class Lookup { Found, FoundSeveral, Created };

/// The first live T in the loaded scenes, else a T on a new object of that name kept across scene
/// loads. The caller holds the type's lock and an open Engine::ConstructionScope, so the new
/// component's hooks run only after the lock is released.
template <class T>
Lookup FindOrCreate(engine::Ref<T>& instance, std::string objectName) {
    const std::vector<T*> found = engine::FindObjectsOfType<T>();
    if (!found.empty()) {
        instance = found.front();
        return found.size() > 1 ? Lookup::FoundSeveral : Lookup::Found;
    }
    engine::SceneObject& object = engine::CreateObject(std::move(objectName));
    instance = &object.AddComponent<T>();
    engine::DontDestroyOnLoad(object);
    return Lookup::Created;
}

}  // namespace Zv::detail
