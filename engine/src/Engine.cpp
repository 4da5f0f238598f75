#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/Backend.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/audio/Audio.h"
#include "physics/PhysicsScene.h"
#include "engine/render/Camera.h"

namespace engine {

Engine* Engine::s_current = nullptr;

namespace {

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

Engine::Engine(EngineConfig config)
    : m_backend(config.backend ? std::move(config.backend) : std::make_unique<HeadlessBackend>()),
      m_fixedFrameDelta(config.fixedFrameDelta),
      m_wallStart(WallSeconds()),
      m_lastWall(m_wallStart),
      m_physics(std::make_unique<PhysicsScene>()) {
    if (s_current) Log::Error("a second engine was created while one is running");
    s_current = this;
    m_keptScene = std::make_unique<Scene>("KeepAcrossScenes", -1, 0);
    m_initialScene = std::make_unique<Scene>("Untitled", -1, m_nextSceneHandle++);
    m_activeScene = m_initialScene.get();
}

Engine::~Engine() {
    // Every object goes through its OnDeactivate and OnDestroyed, children before their parents' removal.
    while (!m_objects.empty()) {
        SceneObject* root = &m_objects.back()->transform().root().sceneObject();
        DestroyNow(*root);
    }
    m_routines.clear();
    m_invokes.clear();
    if (s_current == this) s_current = nullptr;
}

Engine& Engine::Current() {
    if (!s_current) throw std::logic_error("no engine is running");
    return *s_current;
}

void Engine::ReportHookError(const SceneObject* object, const char* what, const std::exception& e) {
    Log::Error(std::string(object ? object->name() : std::string("<no object>")) + "." + what + ": " + e.what());
}

// ---------------------------------------------------------------------------------------
// Objects

SceneObject& Engine::CreateObject(std::string name, Scene* scene, Transform* parent) {
    if (!scene) scene = parent ? parent->sceneObject().scene() : (m_buildingScene ? m_buildingScene : m_activeScene);
    auto object = std::make_unique<SceneObject>(std::move(name), scene);
    SceneObject& ref = *object;
    m_objects.push_back(std::move(object));
    if (parent) {
        ref.m_transform.m_parent = parent;
        parent->m_children.push_back(&ref.m_transform);
    }
    if (m_constructionDepth > 0) m_underConstruction.push_back(&ref);
    return ref;
}

Engine::ConstructionScope::~ConstructionScope() {
    if (--m_engine.m_constructionDepth == 0) m_engine.FlushConstruction();
}

void Engine::FlushConstruction() {
    // Objects may create more objects in OnCreate; those join the list and are handled in turn.
    for (size_t i = 0; i < m_underConstruction.size(); ++i) {
        SceneObject* o = m_underConstruction[i];
        if (o->m_destroyPending || !o->IsActiveInTree()) continue;
        for (size_t c = 0; c < o->m_components.size(); ++c) ActivateComponent(*o->m_components[c]);
    }
    m_underConstruction.clear();
}

void Engine::CallHook(Component& c, const char* what, void (Component::*hook)()) {
    try {
        (c.*hook)();
    } catch (const std::exception& e) {
        ReportHookError(c.m_owner, what, e);
    }
}

void Engine::ActivateComponent(Component& c) {
    if (!c.m_created) {
        c.m_created = true;
        CallHook(c, "OnCreate", &Component::OnCreate);
    }
    if (c.m_enabled && !c.m_destroyPending && c.m_owner->IsActiveInTree()) EnableComponent(c);
}

void Engine::EnableComponent(Component& c) {
    if (c.m_live) return;
    c.m_live = true;
    CallHook(c, "OnActivate", &Component::OnActivate);
    if (!c.m_live) return;  // OnActivate switched it off again
    if (!c.m_started) {
        if (std::find(m_pendingStart.begin(), m_pendingStart.end(), &c) == m_pendingStart.end())
            m_pendingStart.push_back(&c);
    } else if (!c.m_inLiveList) {
        c.m_inLiveList = true;
        m_live.push_back(&c);
    }
}

void Engine::DisableComponent(Component& c) {
    if (!c.m_live) return;
    c.m_live = false;
    if (c.m_inLiveList) {
        c.m_inLiveList = false;
        std::replace(m_live.begin(), m_live.end(), &c, static_cast<Component*>(nullptr));
    }
    CallHook(c, "OnDeactivate", &Component::OnDeactivate);
}

void Engine::PropagateActivation(SceneObject& o, bool active) {
    if (m_constructionDepth > 0 && IsUnderConstruction(m_underConstruction, o)) {
        if (!active) return;  // nothing ran yet, so nothing to switch off
    } else if (active) {
        for (size_t c = 0; c < o.m_components.size(); ++c) ActivateComponent(*o.m_components[c]);
    } else {
        for (size_t c = 0; c < o.m_components.size(); ++c) {
            Component& comp = *o.m_components[c];
            comp.StopAllRoutines();
            DisableComponent(comp);
        }
    }
    // By index, not by iterator: a hook may re-parent and grow or shrink the list.
    for (size_t i = 0; i < o.m_transform.children().size(); ++i) {
        SceneObject& co = o.m_transform.children()[i]->sceneObject();
        if (co.m_active && co.IsActiveInTree() == active) PropagateActivation(co, active);
    }
}

void Engine::Destroy(SceneObject& object, float delaySeconds) {
    if (delaySeconds > 0) {
        m_delayedDestroys.emplace_back(Ref<SceneObject>(object), m_clock.gameTime + delaySeconds);
        return;
    }
    if (object.m_destroyPending) return;
    std::vector<SceneObject*>& stack = m_walkScratch;
    stack.assign(1, &object);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->m_destroyPending = true;
        for (Transform* child : o->m_transform.children()) stack.push_back(&child->sceneObject());
    }
    m_destroyQueue.emplace_back(object);
}

void Engine::Destroy(Component& component) {
    if (component.m_destroyPending) return;
    component.m_destroyPending = true;
    m_componentDestroyQueue.push_back(&component);
}

void Engine::KeepAcrossScenes(SceneObject& object) {
    SceneObject& root = object.m_transform.root().sceneObject();
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->m_scene = m_keptScene.get();
        for (Transform* child : o->m_transform.children()) stack.push_back(&child->sceneObject());
    }
}

SceneObject* Engine::FindByTag(std::string_view tag) const {
    for (const auto& o : m_objects)
        if (!o->m_destroyPending && o->m_tag == tag && o->IsActiveInTree()) return o.get();
    return nullptr;
}

void Engine::FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out) const {
    for (const auto& o : m_objects)
        if (!o->m_destroyPending && o->m_tag == tag && o->IsActiveInTree()) out.push_back(o.get());
}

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
        m_pendingStart.erase(std::remove(m_pendingStart.begin(), m_pendingStart.end(), c.get()), m_pendingStart.end());
        std::replace(m_componentDestroyQueue.begin(), m_componentDestroyQueue.end(), c.get(), static_cast<Component*>(nullptr));
    }
    // OnDestroyed may have re-parented children onto this object: they go with it.
    while (!o.m_transform.children().empty()) DestroyNow(o.m_transform.children().back()->sceneObject());
    if (o.m_transform.m_parent) o.m_transform.m_parent->DetachChild(&o.m_transform);
    m_underConstruction.erase(std::remove(m_underConstruction.begin(), m_underConstruction.end(), &o), m_underConstruction.end());
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](const auto& p) { return p.get() == &o; });
    if (it != m_objects.end()) m_objects.erase(it);
}

void Engine::FreeRoutinesOf(Component* c) {
    // Never called while a routine runs: destruction happens between the frame's stages.
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(), [c](const RoutineEntry& r) { return r.owner == c; }),
                     m_routines.end());
}

// ---------------------------------------------------------------------------------------
// Frame loop

void Engine::Frame() {
    // Events first: a backend may hold the loop there while its window is in the background,
    // and that time is taken out of the frame's delta.
    const bool keepRunning = m_backend->PollEvents();
    const double held = m_backend->TakeHeldSeconds();
    const double wallNow = WallSeconds();
    double unscaled = m_fixedFrameDelta > 0 ? m_fixedFrameDelta : std::max(0.0, wallNow - m_lastWall - held);
    m_lastWall = wallNow;
    if (m_clock.frame == 0 && m_fixedFrameDelta <= 0) unscaled = 0;
    m_clock.frame += 1;
    m_clock.unscaledDelta = static_cast<float>(unscaled);
    m_clock.realTime = m_fixedFrameDelta > 0 ? m_clock.realTime + unscaled : wallNow - m_wallStart;
    const double scaled = std::min(unscaled, kMaximumDeltaTime) * m_clock.scale;
    m_clock.delta = static_cast<float>(scaled);
    m_clock.gameTime += scaled;

    ApplySceneLoads();
    MainThread::RunPosted();
    AudioDevice::Current().Tick(unscaled);
    if (!keepRunning) m_quitRequested = true;
    m_inputDevice.EndFrame(m_inputFrame);
    m_input.SetFrame(m_inputFrame);
    m_fixedAccumulator += scaled;
    RunFixedSteps();
    RunFirstFrames();
    RunFrameHooks(Component::kFrameHook, &Component::OnFrame);
    RunRoutines(detail::RoutineStage::Frame);
    RunDelayedCalls();
    RunDelayedDestroys();
    RunFrameHooks(Component::kLateFrameHook, &Component::OnLateFrame);
    m_backend->Render(*this);
    Immediate::ClearQueue();
    m_clock.inEndOfFrame = true;
    RunRoutines(detail::RoutineStage::EndOfFrame);
    m_clock.inEndOfFrame = false;
    RunDestruction();
    CompactLists();
    m_backend->Present(m_clock.targetFrameRate);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !m_quitRequested; ++i) Frame();
}

void Engine::RunSeconds(double seconds) {
    const double endGame = m_clock.gameTime + seconds;
    const double endReal = m_clock.realTime + seconds;
    while (!m_quitRequested && m_clock.gameTime < endGame - 1e-9 && m_clock.realTime < endReal - 1e-9) Frame();
}

void Engine::RunFixedSteps() {
    const float step = m_clock.fixedDelta;
    if (step <= 0) return;
    const float frameDelta = m_clock.delta;
    m_clock.inFixedStep = true;
    m_clock.delta = step;
    while (m_fixedAccumulator >= step - 1e-9) {
        m_fixedAccumulator -= step;
        RunFrameHooks(Component::kPhysicsStepHook, &Component::OnPhysicsStep);
        m_physics->Step(step);
    }
    m_clock.inFixedStep = false;
    m_clock.delta = frameDelta;
}

void Engine::SendOverlap(SceneObject& target, Collider& other) {
    for (size_t i = 0; i < target.m_components.size(); ++i) {
        Component& c = *target.m_components[i];
        if (!c.m_live) continue;
        try {
            c.OnOverlap(other);
        } catch (const std::exception& e) {
            ReportHookError(&target, "OnOverlap", e);
        }
    }
}

void Engine::RunFirstFrames() {
    // A first-frame hook may activate further components; they get theirs in this same pass.
    for (size_t i = 0; i < m_pendingStart.size(); ++i) {
        Component* c = m_pendingStart[i];
        if (!c->m_live || c->m_started) continue;
        c->m_started = true;
        CallHook(*c, "OnFirstFrame", &Component::OnFirstFrame);
        if (c->m_live && !c->m_inLiveList) {
            c->m_inLiveList = true;
            m_live.push_back(c);
        }
    }
    m_pendingStart.clear();
}

void Engine::RunFrameHooks(uint8_t hookBit, void (Component::*hook)()) {
    static constexpr const char* kNames[] = {"", "OnFrame", "OnLateFrame", "", "OnPhysicsStep"};
    const size_t count = m_live.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = m_live[i];
        if (!c || (c->m_unusedHooks & hookBit)) continue;
        try {
            (c->*hook)();
        } catch (const std::exception& e) {
            ReportHookError(c->m_owner, kNames[hookBit], e);
        }
    }
}

void Engine::RunRoutines(detail::RoutineStage stage) {
    for (size_t i = 0; i < m_routines.size(); ++i) {
        if (m_routines[i].stopped) continue;
        const Routine::Handle h = m_routines[i].routine.NativeHandle();
        Component* owner = m_routines[i].owner;
        try {
            if (detail::AdvanceRoutine(h, stage)) m_routines[i].stopped = true;
        } catch (const std::exception& e) {
            ReportHookError(owner->m_owner, "routine", e);
            m_routines[i].stopped = true;
        }
    }
}

void Engine::RunDelayedCalls() {
    const double now = m_clock.gameTime;
    for (size_t i = 0; i < m_invokes.size(); ++i) {
        if (m_invokes[i].cancelled || m_invokes[i].due > now + 1e-9) continue;
        if (m_invokes[i].period > 0)
            m_invokes[i].due += m_invokes[i].period;
        else
            m_invokes[i].cancelled = true;
        // Copy: the call may add invocations and move the vector.
        const std::function<void()> fn = m_invokes[i].fn;
        Component* owner = m_invokes[i].owner;
        try {
            fn();
        } catch (const std::exception& e) {
            ReportHookError(owner->m_owner, "delayed call", e);
        }
    }
}

void Engine::RunDelayedDestroys() {
    for (size_t i = 0; i < m_delayedDestroys.size();) {
        auto& [target, due] = m_delayedDestroys[i];
        if (!target) {
            m_delayedDestroys.erase(m_delayedDestroys.begin() + static_cast<long>(i));
        } else if (due <= m_clock.gameTime + 1e-9) {
            SceneObject& o = *target;
            m_delayedDestroys.erase(m_delayedDestroys.begin() + static_cast<long>(i));
            Destroy(o);
        } else {
            ++i;
        }
    }
}

void Engine::RunDestruction() {
    // OnDestroyed may destroy more objects; they go in this same pass.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        // Swapped with kept batches, so that both queues keep their capacity from frame to frame.
        m_destroyBatch.swap(m_destroyQueue);
        for (auto& ref : m_destroyBatch)
            if (SceneObject* o = ref.Get()) DestroyNow(*o);
        m_destroyBatch.clear();
        m_componentDestroyBatch.swap(m_componentDestroyQueue);
        for (Component* c : m_componentDestroyBatch) {
            if (!c) continue;
            SceneObject& o = *c->m_owner;
            c->StopAllRoutines();
            c->CancelAllCalls();
            DisableComponent(*c);
            if (c->m_created) CallHook(*c, "OnDestroyed", &Component::OnDestroyed);
            FreeRoutinesOf(c);
            m_pendingStart.erase(std::remove(m_pendingStart.begin(), m_pendingStart.end(), c), m_pendingStart.end());
            auto it = std::find_if(o.m_components.begin(), o.m_components.end(), [&](const auto& p) { return p.get() == c; });
            if (it != o.m_components.end()) o.m_components.erase(it);
        }
        m_componentDestroyBatch.clear();
    }
}

void Engine::CompactLists() {
    m_live.erase(std::remove(m_live.begin(), m_live.end(), nullptr), m_live.end());
    if (std::any_of(m_routines.begin(), m_routines.end(), [](const RoutineEntry& r) { return r.stopped; }))
        m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(), [](const RoutineEntry& r) { return r.stopped; }),
                         m_routines.end());
    if (std::any_of(m_invokes.begin(), m_invokes.end(), [](const InvokeEntry& r) { return r.cancelled; }))
        m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(), [](const InvokeEntry& r) { return r.cancelled; }),
                        m_invokes.end());
}

// ---------------------------------------------------------------------------------------
// Scenes

void Engine::QueueLoad(int buildIndex, LoadMode mode, std::shared_ptr<SceneLoad> op) {
    m_pendingLoads.push_back(PendingLoad{buildIndex, mode, std::move(op)});
}

void Engine::ApplySceneLoads() {
    // Loads finish in the order they were asked for; a held activation holds those after it too.
    while (!m_pendingLoads.empty()) {
        PendingLoad& load = m_pendingLoads.front();
        if (load.op) {
            SceneLoad& op = *load.op;
            if (op.m_framesLoading < kAsyncLoadFrames) {
                ++op.m_framesLoading;
                op.m_progress = 0.9f * static_cast<float>(op.m_framesLoading) / kAsyncLoadFrames;
                return;
            }
            if (op.holdActivation) return;
        }
        PendingLoad done = std::move(load);
        m_pendingLoads.pop_front();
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
    for (size_t i = m_objects.size(); i-- > 0;) {
        if (i >= m_objects.size()) continue;
        SceneObject& o = *m_objects[i];
        if (o.m_scene == &scene && !o.m_transform.parent()) DestroyNow(o);
    }
    // Children kept by a parent in another scene were not reached above.
    for (size_t i = m_objects.size(); i-- > 0;) {
        if (i < m_objects.size() && m_objects[i]->m_scene == &scene) DestroyNow(*m_objects[i]);
    }
}

void Engine::LoadNow(int buildIndex, LoadMode mode) {
    const BuildEntry& entry = m_buildList[static_cast<size_t>(buildIndex)];
    if (mode == LoadMode::Replace) {
        std::vector<std::unique_ptr<Scene>> old;
        old.swap(m_scenes);
        for (auto& s : old) UnloadScene(*s);
        if (m_initialScene) UnloadScene(*m_initialScene);
        // Scene objects keep pointers to their scene, so the old ones live on until none is left.
        m_initialScene.reset();
    }
    m_scenes.push_back(std::make_unique<Scene>(entry.name, buildIndex, m_nextSceneHandle++));
    Scene& scene = *m_scenes.back();
    if (mode == LoadMode::Replace) m_activeScene = &scene;
    {
        ConstructionScope scope(*this);
        Scene* previousBuilding = m_buildingScene;
        m_buildingScene = &scene;
        try {
            entry.builder(scene);
        } catch (const std::exception& e) {
            Log::Error("building scene " + entry.name + " failed: " + e.what());
        }
        m_buildingScene = previousBuilding;
    }
    const auto listeners = m_sceneLoadedListeners;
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

SceneObject& CreateObject(std::string name, Transform* parent) { return Engine::Current().CreateObject(std::move(name), nullptr, parent); }
void Destroy(SceneObject& object, float delaySeconds) { Engine::Current().Destroy(object, delaySeconds); }
void Destroy(Component& component) { Engine::Current().Destroy(component); }
void KeepAcrossScenes(SceneObject& object) { Engine::Current().KeepAcrossScenes(object); }
SceneObject* FindByTag(std::string_view tag) { return Engine::Current().FindByTag(tag); }
void FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out) { Engine::Current().FindAllByTag(tag, out); }

}  // namespace engine
