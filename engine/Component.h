#pragma once
// Base of every behaviour attached to a scene object.
//
// Hooks, in the order the engine calls them:
//   Awake        once, when the object is first active
//   OnEnable     each time the component becomes live (object active and component enabled)
//   Start        once, before the first Update
//   FixedUpdate  every fixed step of game time, before the physics step
//   OnTriggerEnter  when a collider of this object starts touching a trigger (or the other way)
//   Update       every frame
//   LateUpdate   every frame, after routines and delayed calls
//   OnDisable    each time it stops being live
//   OnDestroy    once, when destroyed (only if it was ever awake)
// An exception thrown by a hook is logged with the object's name; only that call is lost.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Engine;

using RoutineId = uint64_t;
using InvokeId = uint64_t;

class Component : public Referenceable {
public:
    Component() = default;
    ~Component() override;

    SceneObject& gameObject() const { return *m_owner; }
    Transform& transform() const;
    /// The owning object's name.
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return m_live; }

    template <class T>
    T* GetComponent() const;

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    /// Ends every routine of this component (also those that are waiting on a child).
    void StopAllRoutines();

    /// Calls fn once after delaySeconds of game time. Delayed calls survive deactivation.
    InvokeId Invoke(std::function<void()> fn, float delaySeconds);
    /// Calls fn after delaySeconds, then every periodSeconds (at most once per frame).
    InvokeId InvokeRepeating(std::function<void()> fn, float delaySeconds, float periodSeconds);
    void CancelInvoke(InvokeId id);
    void CancelAllInvokes();
    bool IsInvoking() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { m_unusedHooks |= kUpdateHook; }
    virtual void LateUpdate() { m_unusedHooks |= kLateUpdateHook; }
    virtual void FixedUpdate() { m_unusedHooks |= kFixedUpdateHook; }
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Engine;

    // Set when a per-frame hook turns out not to be overridden, so the loop can skip it.
    static constexpr uint8_t kUpdateHook = 1, kLateUpdateHook = 2, kFixedUpdateHook = 4;

    SceneObject* m_owner = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false;           // OnEnable called and OnDisable not yet
    bool m_destroyPending = false;
    bool m_inLiveList = false;
    uint8_t m_unusedHooks = 0;
};

}  // namespace engine

#include "engine/SceneObject.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return m_owner->GetComponent<T>();
}
}  // namespace engine
