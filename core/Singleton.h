#pragma once
// Single-instance component base that is created on first use, silently:
//     class UserStorage : public Singleton<UserStorage> { ... };
// Instance() takes the live T of the loaded scenes or makes one on a new object "(singleton) <T>"
// that is kept across scene loads. Once a T has been destroyed (normally at shutdown) Instance()
// returns null for the rest of the engine's run. A new engine starts the class-level state afresh.
#include <string>
#include <type_traits>

#include "core/SingletonDetail.h"

template <class T>
class Singleton : public Zv::detail::CreatedOnUse<T, Singleton<T>> {
    using Base = Zv::detail::CreatedOnUse<T, Singleton<T>>;

public:
    /// The instance, found or created; null once an instance was destroyed or with no engine.
    /// Serialised per type; call it on the main thread. T's constructor must not call it.
    static T* Instance();

    using Base::applicationIsQuitting;

private:
    using Base::_instance;
};

// ---- templates ------------------------------------------------------------------------------

template <class T>
T* Singleton<T>::Instance() {
    static_assert(std::is_base_of_v<Singleton<T>, T>, "T derives from Singleton<T>");
    return Base::Locked([]() -> T* {
        if (applicationIsQuitting) return nullptr;
        if (!_instance) Zv::detail::FindOrCreate(_instance, "(singleton) " + Zv::detail::TypeName(typeid(T)));
        return _instance.Get();
    });
}
