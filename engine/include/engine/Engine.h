#pragma once
// The engine instance: owns every scene object, runs the frame loop and holds the
// state behind the static facades (Time, Scenes, Templates ...).
//
// Frame order: scene switch -> main-thread queue -> input -> fixed steps (OnPhysicsStep,
// physics, overlaps) -> OnFirstFrame of new components -> OnFrame -> routines and
// delayed calls -> OnLateFrame -> rendering -> end-of-frame routines -> destruction.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Scenes.h"
#include "engine/SceneObject.h"
#include "engine/Templates.h"
#include "engine/input/InputDevice.h"

namespace engine {


struct EngineConfig {
    /// Seconds each frame advances; 0 runs on the wall clock.
    double fixedFrameDelta = 1.0 / 60.0;
    /// Null makes a headless backend of the default screen size.
    std::unique_ptr<Backend> backend;
};

class PhysicsScene;

/// A view of an engine registry as T pointers.
template <class T>
class LiveList {
public:
    explicit LiveList(const std::vector<Component*>& items) : m_items(&items) {}
    struct Iterator {
        std::vector<Component*>::const_iterator at;
        T* operator*() const { return static_cast<T*>(*at); }
        Iterator& operator++() { ++at; return *this; }
        bool operator==(const Iterator&) const = default;
    };
    Iterator begin() const { return {m_items->begin()}; }
    Iterator end() const { return {m_items->end()}; }
    size_t size() const { return m_items->size(); }
    bool empty() const { return m_items->empty(); }
    T* operator[](size_t i) const { return static_cast<T*>((*m_items)[i]); }
private:
    const std::vector<Component*>* m_items;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine; there is one at a time.
    static Engine& Current();
    static Engine* TryCurrent();

    /// Runs one frame.
    void Frame();
    void RunFrames(int count);
    /// Runs frames until that much game time (or, at time scale 0, frame time) has passed.
    void RunSeconds(double seconds);

    Backend& backend();
    void RequestQuit();
    bool QuitRequested() const;

    // Objects.
    SceneObject& CreateObject(std::string name, Scene* scene = nullptr, Transform* parent = nullptr);
    void Destroy(SceneObject& object, float delaySeconds = 0);
    void Destroy(Component& component);
    void KeepAcrossScenes(SceneObject& object);
    SceneObject* FindByTag(std::string_view tag) const;
    void FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    const std::vector<std::unique_ptr<SceneObject>>& objects() const;
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        // Own flag, then class, then the parents: cheapest rejection first.
        for (const auto& o : objects()) {
            if (o->m_destroyPending || (!includeInactive && !o->m_active)) continue;
            T* t = o->Get<T>();
            if (t && (includeInactive || o->IsActiveInTree())) return t;
        }
        return nullptr;
    }
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto& o : objects()) {
            if (o->m_destroyPending || (!includeInactive && !o->m_active)) continue;
            const size_t before = out.size();
            o->GetAll(out);
            if (out.size() != before && !includeInactive && !o->IsActiveInTree()) out.resize(before);
        }
    }

    /// Live components that are a T (derived classes too), in object creation order and, within
    /// an object, in the order they were added. Kept up to date from the first call on, so a
    /// walk costs what it visits; the list changes as components go live or stop.
    template <class T>
    LiveList<T> Live() {
        return LiveList<T>(Registry(detail::ComponentTypeId<T>(), [](Component& c) { return c.As<T>() != nullptr; }));
    }

    /// Defers the creation hooks of objects made inside it until it closes, so that a
    /// builder can finish a whole hierarchy first.
    class ConstructionScope {
    public:
        explicit ConstructionScope(Engine& e);
        ~ConstructionScope();
    private:
        Engine& m_engine;
    };

    // Scenes (the Scenes facade forwards here).
    Scene& activeScene();
    Scene* keptScene();
    const std::vector<std::unique_ptr<Scene>>& loadedScenes() const;

    struct Clock {
        float delta = 0, unscaledDelta = 0, scale = 1, fixedDelta = 0.02f;
        double realTime = 0, gameTime = 0;
        long long frame = 0;
        int targetFrameRate = 60;
        bool inEndOfFrame = false, inFixedStep = false;
    };
    Clock& clock();

    PhysicsScene& physics();
    /// The input of this frame, as the game reads it.
    Input& input();
    /// Where backends and tests put input events; they become the next frame's input.
    InputDevice& inputDevice();
    /// Calls OnOverlap(other) on the live components of an object.
    void SendOverlap(SceneObject& target, Collider& other);
    /// Logs a hook's exception with its object's name.
    static void ReportHookError(const SceneObject* object, const char* what, const std::exception& e);

private:
    friend class Component;
    friend class SceneObject;
    friend class Scene;
    friend struct EngineSceneAccess;
    friend const Template& Templates::Register(std::string, std::function<void(SceneObject&)>);
    friend const Template* Templates::Find(std::string_view);

    // Component lifecycle.
    void ActivateComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void JoinHookLists(Component& c);
    void LeaveHookLists(Component& c);
    void PropagateActivation(SceneObject& o, bool active);
    void FlushConstruction();
    void CallHook(Component& c, const char* what, void (Component::*hook)());

    // Frame stages.
    void ApplySceneLoads();
    void RunFixedSteps();
    void RunFirstFrames();
    void RunFrameHooks(uint8_t hookBit, void (Component::*hook)());
    void RunRoutines(detail::RoutineStage stage);
    void RunDelayedCalls();
    void RunDelayedDestroys();
    void RunDestruction();
    void CompactLists();
    void DestroyNow(SceneObject& o);
    void FreeRoutinesOf(Component* c);
    const std::vector<Component*>& Registry(int typeId, bool (*isA)(Component&));
    void AddToRegistries(Component& c);
    void RemoveFromRegistries(Component& c);
    void CompactObjects() const;
    static bool ListedBefore(const Component* a, const Component* b);

    // Scenes.
    void QueueLoad(int buildIndex, LoadMode mode, std::shared_ptr<SceneLoad> op);
    void LoadNow(int buildIndex, LoadMode mode);
    void UnloadScene(Scene& scene);

    struct State;  // engine/src/EngineState.h
    std::unique_ptr<State> m_state;
};

// Short forms for game code.
inline Input& GetInput() { return Engine::Current().input(); }
SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
void Destroy(SceneObject& object, float delaySeconds = 0);
void Destroy(Component& component);
void KeepAcrossScenes(SceneObject& object);
/// First live object with the tag, or null.
SceneObject* FindByTag(std::string_view tag);
void FindAllByTag(std::string_view tag, std::vector<SceneObject*>& out);
template <class T>
T* FindFirst(bool includeInactive = false) {
    return Engine::Current().FindFirst<T>(includeInactive);
}
template <class T>
LiveList<T> Live() {
    return Engine::Current().Live<T>();
}
template <class T>
std::vector<T*> FindAll(bool includeInactive = false) {
    std::vector<T*> out;
    Engine::Current().FindAll(out, includeInactive);
    return out;
}

}  // namespace engine
