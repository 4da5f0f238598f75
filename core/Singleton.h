#pragma once
// Single-instance component base that is created on first use, silently:
//     class UserStorage : public Singleton<UserStorage> { ... };
// Instance() takes the live T of the loaded scenes or makes one on a new object "(singleton) <T>"
// that is kept across scene loads. Once a T has been destroyed (normally at shutdown) Instance()
// returns null for the rest of the engine's run. A new engine starts the class-level state afresh.
#include <mutex>
#include <string>
#include <type_traits>

#include "core/SingletonDetail.h"
#include "engine/Engine.h"
#include "engine/TypeLock.h"

template <class T>
class Singleton : public engine::Component {
public:
    /// The instance, found or created; null once an instance was destroyed or with no engine.
    /// Serialised per type; call it on the main thread. T's constructor must not call it.
    static T* Instance();

    /// Set when an instance is destroyed.
    static inline bool applicationIsQuitting = false;

protected:
    // Derived classes that override these call the base first.
    void Awake() override;
    void OnDestroy() override;

private:
    static void FollowEngineRun();

    static inline engine::Ref<T> _instance;
    static inline std::weak_ptr<const void> s_run;
};

// ---- templates ------------------------------------------------------------------------------

template <class T>
T* Singleton<T>::Instance() {
    static_assert(std::is_base_of_v<Singleton<T>, T>, "T derives from Singleton<T>");
    engine::Engine* engine = engine::Engine::TryCurrent();
    if (!engine) return nullptr;
    // Closes after the lock, so the new instance's Awake may read Instance() (see ZvSingleton).
    engine::Engine::ConstructionScope hooksAfterUnlock(*engine);
    std::lock_guard lock(engine::TypeLock<T>());
    FollowEngineRun();
    if (applicationIsQuitting) return nullptr;
    if (!_instance) Zv::detail::FindOrCreate(_instance, "(singleton) " + Zv::detail::TypeName(typeid(T)));
    return _instance.Get();
}

template <class T>
void Singleton<T>::Awake() {
    std::lock_guard lock(engine::TypeLock<T>());
    FollowEngineRun();
}

template <class T>
void Singleton<T>::OnDestroy() {
    std::lock_guard lock(engine::TypeLock<T>());
    FollowEngineRun();
    applicationIsQuitting = true;
}

template <class T>
void Singleton<T>::FollowEngineRun() {
    std::shared_ptr<const void> run = Zv::detail::EngineRun();
    if (s_run.lock() == run) return;
    s_run = run;
    _instance.Reset();
    applicationIsQuitting = false;
}
