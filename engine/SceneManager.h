#pragma once
// The build list of scenes and scene loading. Loads take effect at the start of a later
// frame: a plain load at the next frame, an asynchronous one once its loading has run and
// its activation is allowed.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Scene;

enum class LoadSceneMode { Single, Additive };

/// Progress of an asynchronous scene load. Progress stops at 0.9 while activation is held.
class AsyncOperation {
public:
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool allowSceneActivation = true;

private:
    friend class Engine;
    float m_progress = 0;
    bool m_done = false;
    int m_framesLoading = 0;
};

namespace SceneManager {

using Builder = std::function<void(Scene&)>;
using SceneLoadedListener = std::function<void(Scene&, LoadSceneMode)>;

/// Appends a scene to the build list; its index is its position.
void AddToBuildList(std::string name, Builder builder);
int SceneCountInBuildSettings();
/// -1 when the name is not in the build list.
int BuildIndexOf(std::string_view name);
std::string NameOfBuildIndex(int index);

/// An unknown name or index logs an error and loads nothing.
void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
/// Null for an unknown name or index (logged).
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);

Scene& GetActiveScene();
void SetActiveScene(Scene& scene);

/// Called after a loaded scene's objects are awake and enabled, before their Start.
int AddSceneLoadedListener(SceneLoadedListener listener);
void RemoveSceneLoadedListener(int id);

}  // namespace SceneManager
}  // namespace engine
