#pragma once
// What the engine holds between frames, behind Engine's pointer: the engine's own sources use
// it, the game does not see it.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "physics/PhysicsScene.h"

namespace engine {

struct Engine::State {
    // Room for a busy round's routines, calls and listed components, so that they allocate
    // only past it rather than whenever a round sets a new high.
    static constexpr size_t kRoom = 256;
    State() {
        routines.reserve(kRoom);
        invokes.reserve(kRoom);
        pendingStart.reserve(kRoom);
        for (auto& list : hookLists) list.reserve(kRoom * 16);  // every started component of a scene and its pools
    }

    struct RoutineEntry {
        Component* owner;
        Routine routine;
        RoutineId id;
        bool stopped = false;
    };
    struct InvokeEntry {
        Component* owner;
        std::function<void()> fn;
        double due;
        double period;  // <= 0: once
        CallId id;
        bool cancelled = false;
    };
    struct PendingLoad {
        int buildIndex;
        LoadMode mode;
        std::shared_ptr<SceneLoad> op;  // null for a plain load
    };
    struct BuildEntry {
        std::string name;
        Scenes::Builder builder;
    };


    std::unique_ptr<Backend> backend;
    double fixedFrameDelta;
    double wallStart;
    double lastWall;
    double fixedAccumulator = 0;
    Clock clock;
    bool quitRequested = false;

    struct RegistryEntry {
        int typeId;
        bool (*isA)(Component&);
        std::vector<Component*> items;  // ordered by (object order, component order)
    };

    // Destroyed objects leave a null slot, closed up at the end of the frame or when the list
    // is next read.
    std::vector<std::unique_ptr<SceneObject>> objects;
    size_t objectHoles = 0;
    uint64_t nextOrder = 1;
    std::vector<RegistryEntry> registries;
    std::vector<int> registryOfType;  // class id -> index in registries, -1 none
    // Started, live components in start order, one list per per-frame hook (OnFrame,
    // OnLateFrame, OnPhysicsStep); a component leaves a list once it turns out not to have that
    // hook, so the loop does not visit every component three times a frame.
    std::vector<Component*> hookLists[3];
    std::vector<Component*> pendingStart;
    std::vector<SceneObject*> underConstruction;
    int constructionDepth = 0;
    std::vector<RoutineEntry> routines;
    std::vector<InvokeEntry> invokes;
    uint64_t nextId = 1;
    std::vector<Ref<SceneObject>> destroyQueue;
    std::vector<Ref<SceneObject>> destroyBatch;
    std::vector<SceneObject*> walkScratch;
    std::vector<std::pair<Ref<SceneObject>, double>> delayedDestroys;
    std::vector<Component*> componentDestroyQueue;
    std::vector<Component*> componentDestroyBatch;

    std::vector<BuildEntry> buildList;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene> keptScene;
    std::unique_ptr<Scene> initialScene;
    Scene* activeScene = nullptr;
    Scene* buildingScene = nullptr;
    int nextSceneHandle = 1;
    std::deque<PendingLoad> pendingLoads;
    std::map<int, Scenes::LoadedListener> sceneLoadedListeners;
    int nextListenerId = 1;

    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;

    std::unique_ptr<PhysicsScene> physics;
    Input input;
    InputDevice inputDevice;
    InputFrame inputFrame;
};

}  // namespace engine
