#pragma once
// Base of every behaviour attached to a scene object.
//
// Hooks, in the order the engine calls them:
//   OnCreate       once, when the object is first active
//   OnActivate     each time the component becomes live (object active and component enabled)
//   OnFirstFrame   once, before the first OnFrame
//   OnPhysicsStep  every fixed step of game time, before the physics step
//   OnOverlap      when a collider of this object starts touching a trigger (or the other way)
//   OnFrame        every frame
//   OnLateFrame    every frame, after routines and delayed calls
//   OnDeactivate   each time it stops being live
//   OnDestroyed    once, when destroyed (only if it was ever created)
// An exception thrown by a hook is logged with the object's name; only that call is lost.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/ComponentType.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Engine;

using RoutineId = uint64_t;
using CallId = uint64_t;


class Component : public Referenceable {
public:
    Component() = default;
    ~Component() override;

    SceneObject& sceneObject() const { return *m_owner; }
    Transform& transform() const;
    /// The owning object's name.
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsLive() const { return m_live; }

    template <class T>
    T* Get() const;

    /// This component as a T, or null; the same answer as dynamic_cast.
    template <class T>
    T* As();
    template <class T>
    const T* As() const { return const_cast<Component*>(this)->As<T>(); }

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    /// Ends every routine of this component (also those that are waiting on a child).
    void StopAllRoutines();

    /// Calls fn once after delaySeconds of game time. Delayed calls survive deactivation.
    CallId CallLater(std::function<void()> fn, float delaySeconds);
    /// Calls fn after delaySeconds, then every periodSeconds (at most once per frame).
    CallId CallRepeating(std::function<void()> fn, float delaySeconds, float periodSeconds);
    void CancelCall(CallId id);
    void CancelAllCalls();
    bool HasPendingCalls() const;

protected:
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() { m_unusedHooks |= kFrameHook; }
    virtual void OnLateFrame() { m_unusedHooks |= kLateFrameHook; }
    virtual void OnPhysicsStep() { m_unusedHooks |= kPhysicsStepHook; }
    virtual void OnOverlap(Collider& other) { (void)other; }
    virtual void OnDeactivate() {}
    virtual void OnDestroyed() {}

private:
    friend class SceneObject;
    friend class Engine;

    // Set when a per-frame hook turns out not to be overridden, so the loop can skip it.
    static constexpr uint8_t kFrameHook = 1, kLateFrameHook = 2, kPhysicsStepHook = 4;

    SceneObject* m_owner = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_live = false;           // OnActivate called and OnDeactivate not yet
    bool m_destroyPending = false;
    bool m_inLiveList = false;
    uint8_t m_unusedHooks = 0;
    uint32_t m_registries = 0;     // bit per engine registry this component is listed in
    int m_typeId = -1;             // of its concrete class, -1 when not added through Add<T>
    detail::ComponentKind* m_kind = nullptr;
    uint64_t m_order = 0;          // attach order, for registries kept in object order
    bool m_hadRoutines = false;
};

template <class T>
T* Component::As() {
    if constexpr (std::is_same_v<T, Component>) {
        return this;
    } else if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(this);
    } else {
        const int want = detail::ComponentTypeId<T>();
        if (m_typeId == want) return static_cast<T*>(this);
        if constexpr (std::is_final_v<T>) {
            if (m_kind) return nullptr;
        }
        if (!m_kind || want >= detail::ComponentKind::kKnown) return dynamic_cast<T*>(this);
        uint8_t known = m_kind->isA[want].load(std::memory_order_relaxed);
        if (known == 0) {
            known = dynamic_cast<T*>(this) ? 1 : 2;
            m_kind->isA[want].store(known, std::memory_order_relaxed);
        }
        return known == 1 ? static_cast<T*>(this) : nullptr;
    }
}

}  // namespace engine

#include "engine/SceneObject.h"

namespace engine {
template <class T>
T* Component::Get() const {
    return m_owner->Get<T>();
}
}  // namespace engine
