#pragma once
// Helpers shared by the single-instance component bases (ZvSingleton, Singleton, TSingleton).
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Engine.h"
#include "engine/TypeLock.h"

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
    const std::vector<T*> found = engine::FindAll<T>();
    if (!found.empty()) {
        instance = found.front();
        return found.size() > 1 ? Lookup::FoundSeveral : Lookup::Found;
    }
    engine::SceneObject& object = engine::CreateObject(std::move(objectName));
    instance = &object.Add<T>();
    engine::KeepAcrossScenes(object);
    return Lookup::Created;
}

/// What the bases that create their instance on first use (ZvSingleton, Singleton) share: the
/// instance and the quitting flag, which belong to one engine run, and T's lock around them.
/// Front is that base; a static StartAfresh() of its own resets the class-level fields it adds.
template <class T, class Front>
class CreatedOnUse : public engine::Component {
public:
    /// Set when an instance is destroyed.
    static inline bool applicationIsQuitting = false;

protected:
    // Derived classes that override these call the base first.
    void OnCreate() override;
    void OnDestroyed() override;

    /// Null with no engine; else what `use` returns, run under T's lock once the class-level state
    /// follows the current engine run.
    template <class Use>
    static T* Locked(Use use);
    static void StartAfresh() {}

    static inline engine::Ref<T> _instance;

private:
    static void FollowEngineRun();

    static inline std::weak_ptr<const void> s_run;
};

// ---- templates ------------------------------------------------------------------------------

template <class T, class Front>
template <class Use>
T* CreatedOnUse<T, Front>::Locked(Use use) {
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return nullptr;
    // Declared before the lock so that it closes after it: an OnCreate of a new instance that reads
    // Instance() gets the instance instead of waiting on the lock for ever.
    engine::Engine::ConstructionScope hooksAfterUnlock(*engine);
    std::lock_guard lock(engine::TypeLock<T>());
    FollowEngineRun();
    return use();
}

template <class T, class Front>
void CreatedOnUse<T, Front>::OnCreate() {
    std::lock_guard lock(engine::TypeLock<T>());
    FollowEngineRun();
}

template <class T, class Front>
void CreatedOnUse<T, Front>::OnDestroyed() {
    std::lock_guard lock(engine::TypeLock<T>());
    FollowEngineRun();
    applicationIsQuitting = true;
}

template <class T, class Front>
void CreatedOnUse<T, Front>::FollowEngineRun() {
    std::shared_ptr<const void> run = EngineRun();
    if (s_run.lock() == run) return;
    s_run = run;
    _instance.Reset();
    applicationIsQuitting = false;
    Front::StartAfresh();
}

}  // namespace Zv::detail
