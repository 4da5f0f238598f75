#pragma once
// Single-instance component base that is created on first use and says what it does in the log:
//     class ZvAdsHandler : public ZvSingleton<ZvAdsHandler> { ... };
// Instance() takes the live T of the loaded scenes or makes one on a new object "<T>(Singleton)"
// that is kept across scene loads. Once a T has been destroyed (normally at shutdown) Instance()
// returns null for the rest of the engine's run, so objects torn down later cannot bring it back.
// The class-level fields belong to the engine run: a new engine starts them afresh.
#include <string>
#include <type_traits>

#include "core/SingletonDetail.h"
#include "engine/Log.h"

template <class T>
class ZvSingleton : public Zv::detail::CreatedOnUse<T, ZvSingleton<T>> {
    using Base = Zv::detail::CreatedOnUse<T, ZvSingleton<T>>;
    friend Base;

public:
    /// The instance, found or created; null once an instance was destroyed or with no engine.
    /// Serialised per type; creation touches the scene, so the main thread is the place to call it.
    /// T's constructor must not call it (the lock is held while T is built).
    static T* Instance();
    /// Reads Instance() once so that the instance exists.
    static void Initialize() { (void)Instance(); }

    /// Set after every successful Instance() access.
    static inline bool bInstalled = false;
    /// For derived classes; the base never sets it.
    static inline bool bInitializedData = false;
    using Base::applicationIsQuitting;

private:
    using Base::_instance;

    static void StartAfresh() {
        bInstalled = false;
        bInitializedData = false;
    }
};

// ---- templates ------------------------------------------------------------------------------

template <class T>
T* ZvSingleton<T>::Instance() {
    static_assert(std::is_base_of_v<ZvSingleton<T>, T>, "T derives from ZvSingleton<T>");
    return Base::Locked([]() -> T* {
        static const std::string typeName = Zv::detail::TypeName(typeid(T));
        if (applicationIsQuitting) {
            engine::Log::Warning("[Singleton] Instance '" + typeName +
                                 "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        if (!_instance) {
            switch (Zv::detail::FindOrCreate(_instance, typeName + "(Singleton)")) {
                case Zv::detail::Lookup::FoundSeveral:
                    engine::Log::Error(
                        "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                        "Reopening the scene might fix it.");
                    return _instance.Get();
                case Zv::detail::Lookup::Created:
                    engine::Log::Info("[Singleton] An instance of " + typeName + " is needed in the scene, so '" +
                                      _instance->sceneObject().name() + "' was created and is kept across scene loads.");
                    break;
                case Zv::detail::Lookup::Found:
                    engine::Log::Info("[Singleton] Using instance already created: " + _instance->sceneObject().name());
                    break;
            }
        }
        bInstalled = true;
        return _instance.Get();
    });
}
