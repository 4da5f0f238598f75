/*
 * Runs the life cycle of objects and components and the stages of a frame. A component gets
 * OnCreate, then OnActivate, then OnFirstFrame in the next first-frame pass, and only after that
 * joins the lists of per-frame hooks. Hooks may create, disable or destroy things at any point, so
 * lists are walked by index, entries are nulled or marked before they are removed, and destruction
 * asked for through Destroy waits for the end of the frame. Scene loads are queued as well and
 * applied at the start of a frame.
 */
#include "engine/Engine.h"
// Sections, each opening with a "// [SECTION] " line: Objects, Frame loop, Scenes.

#include "EngineState.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <string>

#include "engine/Backend.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/audio/Audio.h"
#include "physics/PhysicsScene.h"
#include "engine/render/Camera.h"
#include "engine/web/WebClient.h"

namespace engine {

namespace {

Engine* s_current = nullptr;  // the running engine

// A steady clock, so that a change of the system time cannot produce a jump in the frame delta.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Longest game step one frame may take, so that a stall does not fire a burst of fixed steps.
constexpr double kMaximumDeltaTime = 1.0 / 3.0;
// Frames an asynchronous load spends loading before it can activate.
constexpr int kAsyncLoadFrames = 6;

bool IsUnderConstruction(const std::vector<SceneObject*>& list, const SceneObject& o) {
    return std::find(list.begin(), list.end(), &o) != list.end();
}

}  // namespace

Engine::Engine(EngineConfig config) : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.backend = config.backend ? std::move(config.backend) : std::make_unique<HeadlessBackend>();
    s.fixedFrameDelta = config.fixedFrameDelta;
    s.wallStart = WallSeconds();
    s.lastWall = s.wallStart;
    s.physics = std::make_unique<PhysicsScene>();
    // Only logged: the new engine still becomes the current one.
    if (s_current) Log::Error("a second engine was created while one is running");
    s_current = this;
    s.keptScene = std::make_unique<Scene>("KeepAcrossScenes", -1, 0);
    // Takes objects created before the first scene load; a load that replaces the scenes unloads
    // it.
    s.initialScene = std::make_unique<Scene>("Untitled", -1, s.nextSceneHandle++);
    s.activeScene = s.initialScene.get();
}

Engine::~Engine() {
    // Hooks run during the teardown reach this engine through Current(), even when a newer one
    // was made before this one went: its physics world, not the other's, must see the bodies go.
    Engine* const running = s_current;
    s_current = this;
    // Every object goes through its OnDeactivate and OnDestroyed, children before their parents' removal.
    while (!m_state->objects.empty()) {
        // DestroyNow leaves null slots behind, which are dropped here. The last element is read
        // anew each round because teardown hooks may still create objects.
        if (!m_state->objects.back()) {
            m_state->objects.pop_back();
            continue;
        }
        SceneObject* root = &m_state->objects.back()->transform().root().sceneObject();
        DestroyNow(*root);
    }
    m_state->routines.clear();
    m_state->invokes.clear();
    // If another engine was current when this one went, it becomes current again.
    s_current = running == this ? nullptr : running;
}

Engine* Engine::TryCurrent() { return s_current; }
Backend& Engine::backend() { return *m_state->backend; }
void Engine::RequestQuit() { m_state->quitRequested = true; }
bool Engine::QuitRequested() const { return m_state->quitRequested; }
const std::vector<std::unique_ptr<SceneObject>>& Engine::objects() const {
    // Closes the gaps first, so that callers such as Camera::main need no null check.
    CompactObjects();
    return m_state->objects;
}
Scene& Engine::activeScene() { return *m_state->activeScene; }
Scene* Engine::keptScene() { return m_state->keptScene.get(); }
const std::vector<std::unique_ptr<Scene>>& Engine::loadedScenes() const { return m_state->scenes; }
Engine::Clock& Engine::clock() { return m_state->clock; }
PhysicsScene& Engine::physics() { return *m_state->physics; }
Input& Engine::input() { return m_state->input; }
InputDevice& Engine::inputDevice() { return m_state->inputDevice; }

Engine& Engine::Current() {
    if (!s_current) throw std::logic_error("no engine is running");
    return *s_current;
}

void Engine::ReportHookError(const SceneObject* object, const char* what, const std::exception& e) {
    Log::Error(std::string(object ? object->name() : std::string("<no object>")) + "." + what + ": " + e.what());
}

// [SECTION] Objects

SceneObject& Engine::CreateObject(std::string name, Scene* scene, Transform* parent) {
    // An explicit scene wins, then the parent's, then the scene being built, then the active one.
    if (!scene) scene = parent ? parent->sceneObject().scene() : (m_state->buildingScene ? m_state->buildingScene : m_state->activeScene);
    auto object = std::make_unique<SceneObject>(std::move(name), scene);
    SceneObject& ref = *object;
    // The order number grows with every object and sorts the registries. The slot is the index in
    // the object list, kept up to date by CompactObjects so that DestroyNow finds the object
    // without a search.
    ref.m_order = m_state->nextOrder++;
    ref.m_slot = m_state->objects.size();
    m_state->objects.push_back(std::move(object));
    if (parent) {
        ref.m_transform.m_parent = parent;
        parent->m_children.push_back(&ref.m_transform);
        parent->TouchTree();
    }
    // Inside a construction scope the object is only noted; its components are activated when the
    // outermost scope closes.
    if (m_state->constructionDepth > 0) m_state->underConstruction.push_back(&ref);
    return ref;
}

Engine::ConstructionScope::ConstructionScope(Engine& e) : m_engine(e) { ++e.m_state->constructionDepth; }

Engine::ConstructionScope::~ConstructionScope() {
    // Scopes may nest: with two open, closing the inner one takes the depth from 2 to 1 and
    // activates nothing yet.
    if (--m_engine.m_state->constructionDepth == 0) m_engine.FlushConstruction();
}

void Engine::FlushConstruction() {
    // Objects may create more objects in OnCreate; those join the list and are handled in turn.
    for (size_t i = 0; i < m_state->underConstruction.size(); ++i) {
        SceneObject* o = m_state->underConstruction[i];
        // Objects that are inactive now are left out; PropagateActivation creates their components
        // when they are switched on.
        if (o->m_destroyPending || !o->IsActiveInTree()) continue;
        // By index, because a hook may add components to this same object.
        for (size_t c = 0; c < o->m_components.size(); ++c) ActivateComponent(*o->m_components[c]);
    }
    m_state->underConstruction.clear();
}

// Keeps a hook's exception from ending the frame: it is logged with the object's name and the
// stage goes on. Only types derived from std::exception are caught.
void Engine::CallHook(Component& c, const char* what, void (Component::*hook)()) {
    try {
        (c.*hook)();
    } catch (const std::exception& e) {
        ReportHookError(c.m_owner, what, e);
    }
}

void Engine::ActivateComponent(Component& c) {
    if (!c.m_created) {
        // Set before the hook runs, so that an activation from inside OnCreate does not call it a
        // second time.
        c.m_created = true;
        CallHook(c, "OnCreate", &Component::OnCreate);
    }
    // Checked after OnCreate, which may have disabled the component, marked it for destruction or
    // switched its object off. A disabled component therefore still gets OnCreate.
    if (c.m_enabled && !c.m_destroyPending && c.m_owner->IsActiveInTree()) EnableComponent(c);
}

void Engine::EnableComponent(Component& c) {
    if (c.m_live) return;
    // Set before OnActivate, so that a hook that disables its own component finds it live and
    // really switches it off.
    c.m_live = true;
    CallHook(c, "OnActivate", &Component::OnActivate);
    if (!c.m_live) return;  // OnActivate switched it off again
    AddToRegistries(c);
    // A component that has not had its first frame waits in pendingStart and gets no per-frame
    // hooks yet. The search avoids a second entry when it went off and on before that pass.
    if (!c.m_started) {
        if (std::find(m_state->pendingStart.begin(), m_state->pendingStart.end(), &c) == m_state->pendingStart.end())
            m_state->pendingStart.push_back(&c);
    } else if (!c.m_inLiveList) {
        JoinHookLists(c);
    }
}

namespace {
constexpr uint8_t kHookBits[3] = {1, 2, 4};  // the order of State::hookLists
// Maps the hook bits 1, 2 and 4 to the list indices 0, 1 and 2.
size_t HookListOf(uint8_t hookBit) { return hookBit == 1 ? 0 : hookBit == 2 ? 1 : 2; }
}  // namespace

void Engine::JoinHookLists(Component& c) {
    static_assert(Component::kFrameHook == kHookBits[0] && Component::kLateFrameHook == kHookBits[1] &&
                  Component::kPhysicsStepHook == kHookBits[2]);
    c.m_inLiveList = true;
    for (size_t l = 0; l < 3; ++l)
        if (!(c.m_unusedHooks & kHookBits[l])) m_state->hookLists[l].push_back(&c);
}

// Entries are nulled rather than erased, because RunFrameHooks may be walking the same list;
// CompactLists removes the nulls later.
void Engine::LeaveHookLists(Component& c) {
    c.m_inLiveList = false;
    // A list the component left for want of the hook no longer holds it.
    for (size_t l = 0; l < 3; ++l)
        if (!(c.m_unusedHooks & kHookBits[l]))
            std::replace(m_state->hookLists[l].begin(), m_state->hookLists[l].end(), &c, static_cast<Component*>(nullptr));
}

void Engine::DisableComponent(Component& c) {
    if (!c.m_live) return;
    // Cleared first, so that a nested call returns at once. The component has also left the
    // registries and hook lists by the time OnDeactivate runs.
    c.m_live = false;
    RemoveFromRegistries(c);
    if (c.m_inLiveList) LeaveHookLists(c);
    CallHook(c, "OnDeactivate", &Component::OnDeactivate);
}

void Engine::PropagateActivation(SceneObject& o, bool active) {
    // An object still under construction is not activated here, since the closing scope will do
    // it, but its children are still visited.
    if (m_state->constructionDepth > 0 && IsUnderConstruction(m_state->underConstruction, o)) {
        if (!active) return;  // nothing ran yet, so nothing to switch off
    } else if (active) {
        for (size_t c = 0; c < o.m_components.size(); ++c) ActivateComponent(*o.m_components[c]);
    } else {
        for (size_t c = 0; c < o.m_components.size(); ++c) {
            Component& comp = *o.m_components[c];
            // Routines stop when the object goes inactive. Disabling a single component goes
            // through DisableComponent alone, which leaves its routines running.
            comp.StopAllRoutines();
            DisableComponent(comp);
        }
    }
    // By index, not by iterator: a hook may re-parent and grow or shrink the list.
    for (size_t i = 0; i < o.m_transform.children().size(); ++i) {
        SceneObject& co = o.m_transform.children()[i]->sceneObject();
        // A child that is switched off itself stays off whatever its parent does. The comparison
        // also skips a child whose state a hook has changed back in the meantime.
        if (co.m_active && co.IsActiveInTree() == active) PropagateActivation(co, active);
    }
}

void Engine::Destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds > 0) {
        // Held as a Ref, because the object may be destroyed by other means before the delay, in
        // game time, is over.
        m_state->delayedDestroys.emplace_back(Ref<SceneObject>(object), m_state->clock.gameTime + delaySeconds);
        return;
    }
    if (object.m_destroyPending) return;
    object.m_transform.TouchTree();
    // Marks the whole subtree at once, so that tag searches skip it from now on although the
    // objects live until RunDestruction. The stack is a kept buffer, which saves an allocation per
    // call.
    std::vector<SceneObject*>& stack = m_state->walkScratch;
    stack.assign(1, &object);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->m_destroyPending = true;
        for (Transform* child : o->m_transform.children()) stack.push_back(&child->sceneObject());
    }
    // Only the top object is queued, as DestroyNow takes the children along. A child queued
    // earlier on its own is found through a Ref that is empty by then.
    m_state->destroyQueue.emplace_back(object);
}

// Marks and queues only; the component stays live and keeps getting its hooks until the end of the
// frame.
void Engine::Destroy(Component& component) {
    if (component.m_destroyPending) return;
    component.m_destroyPending = true;
    m_state->componentDestroyQueue.push_back(&component);
}

void Engine::KeepAcrossScenes(SceneObject& object) {
    // The whole tree moves, starting at its root, because unloading a scene destroys its root
    // objects together with everything below them.
    SceneObject& root = object.m_transform.root().sceneObject();
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->m_scene = m_state->keptScene.get();
        for (Transform* child : o->m_transform.children()) stack.push_back(&child->sceneObject());
    }
}

SceneObject* Engine::FindByTag(std::string_view tag) const {
    CompactObjects();
    for (const auto& o : m_state->objects)
        if (!o->m_destroyPending && o->m_tag == tag && o->IsActiveInTree()) return o.get();
    return nullptr;
}

// Appends to out without clearing it, in object order.
void Engine::FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    CompactObjects();
    for (const auto& o : m_state->objects)
        if (!o->m_destroyPending && o->m_tag == tag && o->IsActiveInTree()) out.push_back(o.get());
}

// Destroys an object at once, children first. All components are deactivated before the first
// OnDestroyed runs, so no such hook meets a sibling that is still live.
void Engine::DestroyNow(SceneObject& o) {
    // Each child detaches itself from this object as it goes.
    while (!o.m_transform.children().empty()) DestroyNow(o.m_transform.children().back()->sceneObject());
    o.m_destroyPending = true;
    for (auto& c : o.m_components) {
        c->m_destroyPending = true;
        c->StopAllRoutines();
        c->CancelAllCalls();
        DisableComponent(*c);
    }
    for (auto& c : o.m_components)
        if (c->m_created) CallHook(*c, "OnDestroyed", &Component::OnDestroyed);
    for (auto& c : o.m_components) {
        FreeRoutinesOf(c.get());
        // A component without its first frame may still be waiting in pendingStart, which would be
        // left with a dangling pointer.
        if (!c->m_started)
            m_state->pendingStart.erase(std::remove(m_state->pendingStart.begin(), m_state->pendingStart.end(), c.get()), m_state->pendingStart.end());
        if (!m_state->componentDestroyQueue.empty())
            std::replace(m_state->componentDestroyQueue.begin(), m_state->componentDestroyQueue.end(), c.get(), static_cast<Component*>(nullptr));
    }
    // OnDestroyed may have re-parented children onto this object: they go with it.
    while (!o.m_transform.children().empty()) DestroyNow(o.m_transform.children().back()->sceneObject());
    if (o.m_transform.m_parent) {
        o.m_transform.m_parent->TouchTree();
        o.m_transform.m_parent->DetachChild(&o.m_transform);
    }
    if (!m_state->underConstruction.empty())
        m_state->underConstruction.erase(std::remove(m_state->underConstruction.begin(), m_state->underConstruction.end(), &o), m_state->underConstruction.end());
    // The slot is checked: compaction may have moved objects since the slot was given.
    if (o.m_slot < m_state->objects.size() && m_state->objects[o.m_slot].get() == &o) {
        ++m_state->objectHoles;
        // Deletes the object, so the reference must not be used after this. The slot stays null
        // until CompactObjects closes the gap.
        m_state->objects[o.m_slot].reset();
    }
}

// Moves the kept objects forward over the null slots without changing their order, which tag
// searches and registries rely on. From A, null, C the object C moves to slot 1 and the list
// shrinks to 2.
void Engine::CompactObjects() const {
    if (m_state->objectHoles == 0) return;
    auto& list = m_state->objects;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[i]->m_slot = kept;
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.resize(kept);
    m_state->objectHoles = 0;
}

// [SECTION] Registries

const std::vector<Component*>& Engine::Registry(int typeId, bool (*isA)(Component&)) {
    // Gives the list of live components of one kind. The first request for a kind creates its
    // registry and fills it from the existing objects; from then on EnableComponent and
    // DisableComponent keep it current.
    State& s = *m_state;
    if (typeId < static_cast<int>(s.registryOfType.size()) && s.registryOfType[static_cast<size_t>(typeId)] >= 0)
        return s.registries[static_cast<size_t>(s.registryOfType[static_cast<size_t>(typeId)])].items;
    static const std::vector<Component*> kNone;
    // Each component remembers its registries in a 32-bit mask, one bit per registry, so there is
    // no room for more.
    if (s.registries.size() >= 32) {
        Log::Error("engine: more than 32 kinds of component are listed; this one is not");
        return kNone;
    }
    if (typeId >= static_cast<int>(s.registryOfType.size())) s.registryOfType.resize(static_cast<size_t>(typeId) + 1, -1);
    const int index = static_cast<int>(s.registries.size());
    s.registryOfType[static_cast<size_t>(typeId)] = index;
    s.registries.push_back(State::RegistryEntry{typeId, isA, {}});
    // Listed from now on; those already live join once, in object order.
    auto& items = s.registries.back().items;
    items.reserve(State::kRoom);
    CompactObjects();
    for (const auto& o : s.objects)
        for (const auto& c : o->m_components)
            if (c->m_live && isA(*c)) {
                items.push_back(c.get());
                c->m_registries |= 1u << index;
            }
    return items;
}

// Sorts by the age of the owner, then by the component's place on it. Registries are searched by
// this order, so it must not change while a component is listed.
bool Engine::ListedBefore(const Component* a, const Component* b) {
    const uint64_t oa = a->m_owner->m_order, ob = b->m_owner->m_order;
    return oa != ob ? oa < ob : a->m_order < b->m_order;
}

void Engine::AddToRegistries(Component& c) {
    for (size_t r = 0; r < m_state->registries.size(); ++r) {
        State::RegistryEntry& reg = m_state->registries[r];
        if (!reg.isA(c)) continue;
        auto& items = reg.items;
        // Mostly appended at the end: new objects come last.
        if (items.empty() || ListedBefore(items.back(), &c))
            items.push_back(&c);
        else
            items.insert(std::upper_bound(items.begin(), items.end(), &c, ListedBefore), &c);
        // The bit records membership, so that removal visits only the lists that hold the
        // component.
        c.m_registries |= 1u << r;
    }
}

void Engine::RemoveFromRegistries(Component& c) {
    // Each round handles the lowest set bit and clears it: a mask of binary 101 visits registry 0,
    // then registry 2.
    for (uint32_t bits = c.m_registries; bits; bits &= bits - 1) {
        auto& items = m_state->registries[static_cast<size_t>(std::countr_zero(bits))].items;
        auto it = std::lower_bound(items.begin(), items.end(), &c, ListedBefore);
        if (it != items.end() && *it == &c) items.erase(it);
    }
    c.m_registries = 0;
}

void Engine::FreeRoutinesOf(Component* c) {
    // Most destruction can skip the scan of the routine list, as the flag is set only once a
    // component has started a routine.
    if (!c->m_hadRoutines) return;
    // Never called while a routine runs: destruction happens between the frame's stages.
    m_state->routines.erase(std::remove_if(m_state->routines.begin(), m_state->routines.end(), [c](const State::RoutineEntry& r) { return r.owner == c; }),
                     m_state->routines.end());
}

// [SECTION] Frame loop

void Engine::Frame() {
    // Events first: a backend may hold the loop there while its window is in the background,
    // and that time is taken out of the frame's delta.
    const bool keepRunning = m_state->backend->PollEvents();
    const double held = m_state->backend->TakeHeldSeconds();
    const double wallNow = WallSeconds();
    // A fixed delta ignores the wall clock altogether, so headless runs can repeat exactly.
    // Otherwise 0.516 s since the last frame with 0.5 s held by the backend count as 0.016 s.
    double unscaled = m_state->fixedFrameDelta > 0 ? m_state->fixedFrameDelta : std::max(0.0, wallNow - m_state->lastWall - held);
    m_state->lastWall = wallNow;
    // The last wall time still dates from the constructor, so without this the first frame would
    // include all the time spent on setup.
    if (m_state->clock.frame == 0 && m_state->fixedFrameDelta <= 0) unscaled = 0;
    m_state->clock.frame += 1;
    m_state->clock.unscaledDelta = static_cast<float>(unscaled);
    m_state->clock.realTime = m_state->fixedFrameDelta > 0 ? m_state->clock.realTime + unscaled : wallNow - m_state->wallStart;
    // The cap applies before the time scale and only to game time: after a stall of 2 s at scale 1
    // the game advances by 1/3 s, while unscaledDelta keeps the full 2 s.
    const double scaled = std::min(unscaled, kMaximumDeltaTime) * m_state->clock.scale;
    m_state->clock.delta = static_cast<float>(scaled);
    m_state->clock.gameTime += scaled;

    // Loads come before the stages below, so objects of a new scene get their first frame in this
    // same frame.
    ApplySceneLoads();
    MainThread::RunPosted();
    web::Poll();
    AudioDevice::Current().Tick(unscaled);
    if (!keepRunning) m_state->quitRequested = true;
    m_state->inputDevice.EndFrame(m_state->inputFrame);
    // Set once, ahead of the fixed steps, so that the physics and frame hooks of this frame read
    // the same input.
    m_state->input.SetFrame(m_state->inputFrame);
    m_state->fixedAccumulator += scaled;
    RunFixedSteps();
    // Runs after the fixed steps; a component that is new this frame is not in the hook lists yet
    // and gets no OnPhysicsStep before its OnFirstFrame.
    RunFirstFrames();
    RunFrameHooks(Component::kFrameHook, &Component::OnFrame);
    RunRoutines(detail::RoutineStage::Frame);
    RunDelayedCalls();
    RunDelayedDestroys();
    RunFrameHooks(Component::kLateFrameHook, &Component::OnLateFrame);
    {
        const float step = m_state->clock.fixedDelta;
        // The share of a fixed step left over in the accumulator: 0.005 s left of a 0.02 s step
        // gives 0.25. With no fixed step it is 1.
        const float alpha = step > 0 ? static_cast<float>(std::clamp(m_state->fixedAccumulator / step, 0.0, 1.0)) : 1.0f;
        m_state->physics->BeginDraw(alpha, !m_state->backend->IsHeadless());
        m_state->backend->Render(*this);
        m_state->physics->EndDraw();
    }
    // Queued quads last for one frame only.
    Immediate::ClearQueue();
    m_state->clock.inEndOfFrame = true;
    RunRoutines(detail::RoutineStage::EndOfFrame);
    m_state->clock.inEndOfFrame = false;
    // Comes after every stage, so an object destroyed during the frame still exists for the
    // rendering and the end-of-frame routines.
    RunDestruction();
    CompactLists();
    m_state->backend->Present(m_state->clock.targetFrameRate);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !m_state->quitRequested; ++i) Frame();
}

void Engine::RunSeconds(double seconds) {
    // Stops at whichever clock gets there first. With a time scale of 0 game time stands still and
    // real time ends the loop; with a scale of 2 game time does. The small tolerance absorbs
    // rounding in the summed deltas.
    const double endGame = m_state->clock.gameTime + seconds;
    const double endReal = m_state->clock.realTime + seconds;
    while (!m_state->quitRequested && m_state->clock.gameTime < endGame - 1e-9 && m_state->clock.realTime < endReal - 1e-9) Frame();
}

void Engine::RunFixedSteps() {
    const float step = m_state->clock.fixedDelta;
    // A step of zero or less would never use up the accumulator in the loop below.
    if (step <= 0) return;
    const float frameDelta = m_state->clock.delta;
    m_state->clock.inFixedStep = true;
    // Hooks that read the clock's delta during a fixed step get the step length; the frame's own
    // delta is put back afterwards.
    m_state->clock.delta = step;
    // With a step of 0.02 and 0.05 saved up, two steps run and 0.01 stays for the next frame.
    while (m_state->fixedAccumulator >= step - 1e-9) {
        m_state->fixedAccumulator -= step;
        // The hooks come before the simulation, so forces they add already act in this step.
        RunFrameHooks(Component::kPhysicsStepHook, &Component::OnPhysicsStep);
        m_state->physics->Step(step);
    }
    m_state->clock.inFixedStep = false;
    m_state->clock.delta = frameDelta;
}

void Engine::SendOverlap(SceneObject& target, Collider& other) {
    for (size_t i = 0; i < target.m_components.size(); ++i) {
        Component& c = *target.m_components[i];
        if (!c.m_live) continue;
        // Caught per component, so that one failing hook does not keep the contact from the others
        // on the object.
        try {
            c.OnOverlap(other);
        } catch (const std::exception& e) {
            ReportHookError(&target, "OnOverlap", e);
        }
    }
}

void Engine::RunFirstFrames() {
    // A first-frame hook may activate further components; they get theirs in this same pass.
    for (size_t i = 0; i < m_state->pendingStart.size(); ++i) {
        Component* c = m_state->pendingStart[i];
        // A component switched off before its turn is skipped and dropped with the list;
        // EnableComponent queues it again when it comes back.
        if (!c->m_live || c->m_started) continue;
        c->m_started = true;
        CallHook(*c, "OnFirstFrame", &Component::OnFirstFrame);
        // The hook may have switched the component off, or off and on again; in the second case
        // EnableComponent has already put it in the lists.
        if (c->m_live && !c->m_inLiveList) JoinHookLists(*c);
    }
    m_state->pendingStart.clear();
}

void Engine::RunFrameHooks(uint8_t hookBit, void (Component::*hook)()) {
    static constexpr const char* kNames[] = {"", "OnFrame", "OnLateFrame", "", "OnPhysicsStep"};
    // By index: a hook may start components, which join the end of the list (and run next time).
    std::vector<Component*>& list = m_state->hookLists[HookListOf(hookBit)];
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c) continue;
        // Tested again after the call, because the call itself can reveal that the component does
        // not use this hook.
        if (!(c->m_unusedHooks & hookBit)) {
            try {
                (c->*hook)();
            } catch (const std::exception& e) {
                ReportHookError(c->m_owner, kNames[hookBit], e);
            }
            if (!(c->m_unusedHooks & hookBit)) continue;
        }
        // It has no such hook: it leaves this list for good (it may have left it during the call).
        if (list[i] == c) list[i] = nullptr;
    }
}

void Engine::RunRoutines(detail::RoutineStage stage) {
    // The size is read on every round, so routines started by other routines are visited in the
    // same pass. The handle and owner are copied out because such a start may move the entries.
    for (size_t i = 0; i < m_state->routines.size(); ++i) {
        if (m_state->routines[i].stopped) continue;
        const Routine::Handle h = m_state->routines[i].routine.NativeHandle();
        Component* owner = m_state->routines[i].owner;
        try {
            if (detail::AdvanceRoutine(h, stage)) m_state->routines[i].stopped = true;
        } catch (const std::exception& e) {
            ReportHookError(owner->m_owner, "routine", e);
            m_state->routines[i].stopped = true;
        }
    }
}

void Engine::RunDelayedCalls() {
    const double now = m_state->clock.gameTime;
    for (size_t i = 0; i < m_state->invokes.size(); ++i) {
        if (m_state->invokes[i].cancelled || m_state->invokes[i].due > now + 1e-9) continue;
        // Rescheduled before the call, so that the call can still cancel its own repetition. The
        // period is added to the due time, not to now, so no drift builds up: due at 1.0 with
        // period 0.1, a call made at 1.25 is next due at 1.1 and catches up one call per frame.
        if (m_state->invokes[i].period > 0)
            m_state->invokes[i].due += m_state->invokes[i].period;
        else
            m_state->invokes[i].cancelled = true;
        // Copy: the call may add invocations and move the vector.
        const std::function<void()> fn = m_state->invokes[i].fn;
        Component* owner = m_state->invokes[i].owner;
        try {
            fn();
        } catch (const std::exception& e) {
            ReportHookError(owner->m_owner, "delayed call", e);
        }
    }
}

void Engine::RunDelayedDestroys() {
    for (size_t i = 0; i < m_state->delayedDestroys.size();) {
        auto& [target, due] = m_state->delayedDestroys[i];
        if (!target) {
            m_state->delayedDestroys.erase(m_state->delayedDestroys.begin() + static_cast<long>(i));
        } else if (due <= m_state->clock.gameTime + 1e-9) {
            // The object is taken out first, because target refers into the vector and is no
            // longer valid after the erase. The index stays put, as the next entry has moved into
            // its place.
            SceneObject& o = *target;
            m_state->delayedDestroys.erase(m_state->delayedDestroys.begin() + static_cast<long>(i));
            Destroy(o);
        } else {
            ++i;
        }
    }
}

void Engine::RunDestruction() {
    // OnDestroyed may destroy more objects; they go in this same pass.
    while (!m_state->destroyQueue.empty() || !m_state->componentDestroyQueue.empty()) {
        // Swapped with kept batches, so that both queues keep their capacity from frame to frame.
        m_state->destroyBatch.swap(m_state->destroyQueue);
        for (auto& ref : m_state->destroyBatch)
            if (SceneObject* o = ref.Get()) DestroyNow(*o);
        m_state->destroyBatch.clear();
        m_state->componentDestroyBatch.swap(m_state->componentDestroyQueue);
        for (Component* c : m_state->componentDestroyBatch) {
            // DestroyNow nulls the queue entries of components that went with their object.
            if (!c) continue;
            SceneObject& o = *c->m_owner;
            c->StopAllRoutines();
            c->CancelAllCalls();
            DisableComponent(*c);
            if (c->m_created) CallHook(*c, "OnDestroyed", &Component::OnDestroyed);
            FreeRoutinesOf(c);
            if (!c->m_started)
                m_state->pendingStart.erase(std::remove(m_state->pendingStart.begin(), m_state->pendingStart.end(), c), m_state->pendingStart.end());
            auto it = std::find_if(o.m_components.begin(), o.m_components.end(), [&](const auto& p) { return p.get() == c; });
            // Frees the component, so every list that could still point to it has been dealt with
            // above.
            if (it != o.m_components.end()) o.m_components.erase(it);
            o.m_transform.TouchTree();
        }
        m_state->componentDestroyBatch.clear();
    }
}

// Called when no stage is walking these lists, so marked and nulled entries can really be removed.
void Engine::CompactLists() {
    CompactObjects();
    for (auto& list : m_state->hookLists) list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (std::any_of(m_state->routines.begin(), m_state->routines.end(), [](const State::RoutineEntry& r) { return r.stopped; }))
        m_state->routines.erase(std::remove_if(m_state->routines.begin(), m_state->routines.end(), [](const State::RoutineEntry& r) { return r.stopped; }),
                         m_state->routines.end());
    if (std::any_of(m_state->invokes.begin(), m_state->invokes.end(), [](const State::InvokeEntry& r) { return r.cancelled; }))
        m_state->invokes.erase(std::remove_if(m_state->invokes.begin(), m_state->invokes.end(), [](const State::InvokeEntry& r) { return r.cancelled; }),
                        m_state->invokes.end());
}

// [SECTION] Scenes

void Engine::QueueLoad(int buildIndex, LoadMode mode, std::shared_ptr<SceneLoad> op) {
    m_state->pendingLoads.push_back(State::PendingLoad{buildIndex, mode, std::move(op)});
}

void Engine::ApplySceneLoads() {
    // Loads finish in the order they were asked for; a held activation holds those after it too.
    while (!m_state->pendingLoads.empty()) {
        State::PendingLoad& load = m_state->pendingLoads.front();
        if (load.op) {
            SceneLoad& op = *load.op;
            if (op.m_framesLoading < kAsyncLoadFrames) {
                ++op.m_framesLoading;
                // Progress rises by 0.15 per frame to 0.9 on the sixth; the scene is activated on
                // the next frame at the earliest, and only then does progress become 1.
                op.m_progress = 0.9f * static_cast<float>(op.m_framesLoading) / kAsyncLoadFrames;
                return;
            }
            if (op.holdActivation) return;
        }
        // Taken out of the queue before loading, because a builder or hook may queue another load
        // meanwhile.
        State::PendingLoad done = std::move(load);
        m_state->pendingLoads.pop_front();
        LoadNow(done.buildIndex, done.mode);
        if (done.op) {
            done.op->m_progress = 1;
            done.op->m_done = true;
        }
        if (!done.op) return;  // one plain load per frame
    }
}

void Engine::UnloadScene(Scene& scene) {
    scene.m_loaded = false;
    // Runs backwards and checks each index again, because one DestroyNow removes a whole tree and
    // its hooks may cause the list to be compacted.
    for (size_t i = m_state->objects.size(); i-- > 0;) {
        if (i >= m_state->objects.size() || !m_state->objects[i]) continue;
        SceneObject& o = *m_state->objects[i];
        if (o.m_scene == &scene && !o.m_transform.parent()) DestroyNow(o);
    }
    // Children kept by a parent in another scene were not reached above.
    for (size_t i = m_state->objects.size(); i-- > 0;) {
        if (i < m_state->objects.size() && m_state->objects[i] && m_state->objects[i]->m_scene == &scene) DestroyNow(*m_state->objects[i]);
    }
}

void Engine::LoadNow(int buildIndex, LoadMode mode) {
    // The index must lie within the build list.
    const State::BuildEntry& entry = m_state->buildList[static_cast<size_t>(buildIndex)];
    if (mode == LoadMode::Replace) {
        std::vector<std::unique_ptr<Scene>> old;
        // Swapped out first, so that hooks run by the unloading no longer see the old scenes as
        // loaded. The kept scene is not in this list, which is why its objects survive.
        old.swap(m_state->scenes);
        for (auto& s : old) UnloadScene(*s);
        if (m_state->initialScene) UnloadScene(*m_state->initialScene);
        // Scene objects keep pointers to their scene, so the old ones live on until none is left.
        m_state->initialScene.reset();
    }
    m_state->scenes.push_back(std::make_unique<Scene>(entry.name, buildIndex, m_state->nextSceneHandle++));
    Scene& scene = *m_state->scenes.back();
    if (mode == LoadMode::Replace) m_state->activeScene = &scene;
    {
        // Holds back activation until the builder is done, so OnCreate hooks can find every object
        // of the new scene.
        ConstructionScope scope(*this);
        Scene* previousBuilding = m_state->buildingScene;
        m_state->buildingScene = &scene;
        try {
            entry.builder(scene);
        } catch (const std::exception& e) {
            // A failed builder does not undo the load: what it had built so far stays and is
            // activated.
            Log::Error("building scene " + entry.name + " failed: " + e.what());
        }
        // Put back before the scope closes, so objects created by OnCreate hooks without a scene
        // or parent go to the active scene.
        m_state->buildingScene = previousBuilding;
    }
    // A copy, so that a listener may add or remove listeners while they are being called.
    const auto listeners = m_state->sceneLoadedListeners;
    for (const auto& [id, listener] : listeners) {
        try {
            listener(scene, mode);
        } catch (const std::exception& e) {
            Log::Error(std::string("scene-loaded listener: ") + e.what());
        }
    }
}

}  // namespace engine

namespace engine {

// The null scene leaves the choice to Engine::CreateObject. Like the functions below, this throws
// when no engine is running.
SceneObject& CreateObject(std::string name, Transform* parent) { return Engine::Current().CreateObject(std::move(name), nullptr, parent); }
void Destroy(SceneObject& object, float delaySeconds) { Engine::Current().Destroy(object, delaySeconds); }
void Destroy(Component& component) { Engine::Current().Destroy(component); }
void KeepAcrossScenes(SceneObject& object) { Engine::Current().KeepAcrossScenes(object); }
SceneObject* FindByTag(std::string_view tag) { return Engine::Current().FindByTag(tag); }
void FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out) { Engine::Current().FindAllByTag(tag, out); }

}  // namespace engine
