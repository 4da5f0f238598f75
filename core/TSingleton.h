#pragma once
// Single-instance component base that registers itself at creation and never creates:
//     class SoundManager : public TSingleton<SoundManager> { ... };
// The first T to wake up stays (kept across scene loads unless m_IsNeedDestroy); a later one
// destroys its own object. Main thread only.
#include <type_traits>

#include "engine/Engine.h"

template <class T>
class TSingleton : public engine::Component {
public:
    /// Scene-set: true leaves the instance in its scene instead of keeping it across scene loads.
    bool m_IsNeedDestroy = false;

    /// The registered instance, else the first live T of the loaded scenes (which then becomes the
    /// registered one); null when there is none.
    static T* Instance();

protected:
    // Derived classes that override these call the base first.
    void OnCreate() override;
    void OnDestroyed() override;

    static inline bool m_IsNeedDestroyRef = false;
    static inline engine::Ref<T> m_Instance;
};

// ---- templates ------------------------------------------------------------------------------

template <class T>
T* TSingleton<T>::Instance() {
    static_assert(std::is_base_of_v<TSingleton<T>, T>, "T derives from TSingleton<T>");
    if (!m_Instance && engine::Engine::TryCurrent()) {
        if (T* found = engine::FindFirst<T>()) {
            m_Instance = found;
            if (!m_IsNeedDestroyRef) engine::KeepAcrossScenes(found->sceneObject());
        }
    }
    return m_Instance.Get();
}

template <class T>
void TSingleton<T>::OnCreate() {
    T* self = static_cast<T*>(this);
    m_IsNeedDestroyRef = m_IsNeedDestroy;
    if (!m_Instance) {
        m_Instance = self;
        if (!m_IsNeedDestroyRef) engine::KeepAcrossScenes(sceneObject());
    } else if (m_Instance.Get() != self) {
        // Switched off first: destruction waits for the end of the frame, and until then the
        // duplicate would otherwise still get its first-frame and per-frame calls.
        SetEnabled(false);
        engine::Destroy(sceneObject());
    }
}

template <class T>
void TSingleton<T>::OnDestroyed() {
    if (m_Instance.Get() == static_cast<T*>(this)) m_Instance.Reset();
}
