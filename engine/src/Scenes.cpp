/*
 * Keeps the ordered list of scenes that can be loaded and turns requests by name or index into
 * entries in the engine's load queue. Requests are checked first: an unknown name or index is
 * logged and nothing is queued. The list, the active scene and the listeners live in the current
 * engine's state, so an engine must exist before these calls.
 */
#include "engine/Scenes.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "EngineState.h"

namespace engine {

// The facade reaches the engine's private scene state through this one door.
struct EngineSceneAccess {
    static auto& BuildList() { return Engine::Current().m_state->buildList; }
    static void Queue(int index, LoadMode mode, std::shared_ptr<SceneLoad> op) {
        Engine::Current().QueueLoad(index, mode, std::move(op));
    }
    static void SetActive(Scene& s) { Engine::Current().m_state->activeScene = &s; }
    static auto& Listeners() { return Engine::Current().m_state->sceneLoadedListeners; }
    static int NextListenerId() { return Engine::Current().m_state->nextListenerId++; }
};

namespace Scenes {
namespace {

bool ValidIndex(int index) {
    // With three scenes in the list, 0 to 2 pass and 3 fails.
    if (index >= 0 && index < BuildListSize()) return true;
    Log::Error("scene " + std::to_string(index) + " cannot be loaded: it is not in the build list");
    return false;
}

int IndexOfOrLog(std::string_view name) {
    const int index = BuildIndexOf(name);
    if (index < 0) Log::Error("scene '" + std::string(name) + "' cannot be loaded: it is not in the build list");
    return index;
}

}  // namespace

void AddToBuildList(std::string name, Builder builder) {
    // The position in the list is the build index, so the order of these calls fixes the indices.
    EngineSceneAccess::BuildList().push_back({std::move(name), std::move(builder)});
}

int BuildListSize() { return static_cast<int>(EngineSceneAccess::BuildList().size()); }

// The first match wins when names repeat; -1 means there is none.
int BuildIndexOf(std::string_view name) {
    const auto& list = EngineSceneAccess::BuildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}

// An index out of range gives an empty string and, unlike the loaders, logs nothing.
std::string NameOfBuildIndex(int index) {
    const auto& list = EngineSceneAccess::BuildList();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].name : std::string();
}

void LoadScene(std::string_view name, LoadMode mode) {
    const int index = IndexOfOrLog(name);
    // No SceneLoad is made here, so the caller gets nothing to follow the load by.
    if (index >= 0) EngineSceneAccess::Queue(index, mode, nullptr);
}

void LoadScene(int buildIndex, LoadMode mode) {
    if (ValidIndex(buildIndex)) EngineSceneAccess::Queue(buildIndex, mode, nullptr);
}

std::shared_ptr<SceneLoad> LoadInBackground(std::string_view name, LoadMode mode) {
    const int index = IndexOfOrLog(name);
    // An unknown name gives null, so callers must test the result.
    return index >= 0 ? LoadInBackground(index, mode) : nullptr;
}

std::shared_ptr<SceneLoad> LoadInBackground(int buildIndex, LoadMode mode) {
    if (!ValidIndex(buildIndex)) return nullptr;
    auto op = std::make_shared<SceneLoad>();
    // The pointer is copied into the call, so the caller and the queue are given the same
    // SceneLoad.
    EngineSceneAccess::Queue(buildIndex, mode, op);
    return op;
}

Scene& Active() { return Engine::Current().activeScene(); }
void SetActive(Scene& scene) { EngineSceneAccess::SetActive(scene); }

int OnLoaded(LoadedListener listener) {
    const int id = EngineSceneAccess::NextListenerId();
    // The caller must keep the id to be able to remove the listener.
    EngineSceneAccess::Listeners()[id] = std::move(listener);
    return id;
}

void RemoveLoadedListener(int id) { EngineSceneAccess::Listeners().erase(id); }

}  // namespace Scenes
}  // namespace engine
