/*
 * Implements a component's enabled switch, its routines and its delayed calls. Routines and calls
 * live in lists of the engine's state, tagged with their owner and an id from one shared counter.
 * Stopping or cancelling only marks an entry, because the lists may be in use at that moment; the
 * engine removes marked entries at the end of the frame.
 */
#include "engine/Component.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "EngineState.h"

namespace engine {

Component::~Component() = default;

namespace detail {
// The ids count up from 0 and index the engine's registry table. Relaxed ordering is enough, since
// only uniqueness matters.
int NextComponentTypeId() {
    static std::atomic<int> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

Transform& Component::transform() const { return m_owner->transform(); }
const std::string& Component::name() const { return m_owner->name(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_owner->transform().TouchTree();
    // The flag is stored even when no hook may run yet; Engine::ActivateComponent reads it once
    // the object becomes active.
    if (!m_created || !m_owner->IsActiveInTree() || m_destroyPending) return;
    Engine& e = Engine::Current();
    if (enabled)
        e.EnableComponent(*this);
    else
        e.DisableComponent(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) return 0;
    Engine& e = Engine::Current();
    if (!m_owner->IsActiveInTree() || m_destroyPending) {
        Log::Warning("routine not started: " + name() + " is inactive");
        return 0;
    }
    const RoutineId id = e.m_state->nextId++;
    m_hadRoutines = true;
    // The handle is taken before the move and used from here on, because the routine may start
    // others and so move the list's entries.
    const Routine::Handle h = routine.NativeHandle();
    e.m_state->routines.push_back(Engine::State::RoutineEntry{this, std::move(routine), id});
    try {
        // The routine runs at once up to its first suspension. If it ends there it is marked right
        // away, and the caller still gets its id.
        if (detail::StartRoutineNow(h)) StopRoutine(id);
    } catch (const std::exception& ex) {
        Engine::ReportHookError(m_owner, "routine", ex);
        StopRoutine(id);
    }
    return id;
}

void Component::StopRoutine(RoutineId id) {
    // Only marked here: the routine may be the one running; the frame loop frees it later.
    for (auto& r : Engine::Current().m_state->routines)
        if (r.id == id) r.stopped = true;
}

void Component::StopAllRoutines() {
    // Does nothing without an engine, where Current() would throw.
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    for (auto& r : e->m_state->routines)
        if (r.owner == this) r.stopped = true;
}

CallId Component::CallLater(std::function<void()> fn, float delaySeconds) {
    // A period of 0 makes the entry run once; RunDelayedCalls then marks it as cancelled.
    return CallRepeating(std::move(fn), delaySeconds, 0);
}

CallId Component::CallRepeating(std::function<void()> fn, float delaySeconds, float periodSeconds) {
    Engine& e = Engine::Current();
    const CallId id = e.m_state->nextId++;
    // Due times are in game time, so they follow the time scale. A negative delay counts as none.
    e.m_state->invokes.push_back(Engine::State::InvokeEntry{this, std::move(fn), e.m_state->clock.gameTime + std::max(0.0f, delaySeconds),
                                              periodSeconds, id});
    return id;
}

void Component::CancelCall(CallId id) {
    for (auto& inv : Engine::Current().m_state->invokes)
        if (inv.id == id) inv.cancelled = true;
}

void Component::CancelAllCalls() {
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    for (auto& inv : e->m_state->invokes)
        if (inv.owner == this) inv.cancelled = true;
}

bool Component::HasPendingCalls() const {
    const auto& invokes = Engine::Current().m_state->invokes;
    return std::any_of(invokes.begin(), invokes.end(), [this](const auto& inv) { return inv.owner == this && !inv.cancelled; });
}

}  // namespace engine
