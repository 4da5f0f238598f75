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
};

}  // namespace engine

#include "engine/SceneObject.h"

namespace engine {
template <class T>
T* Component::Get() const {
    return m_owner->Get<T>();
}
}  // namespace engine
