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

enum class LoadMode { Replace, Additive };

/// Progress of an asynchronous scene load. Progress stops at 0.9 while activation is held.
class SceneLoad {
public:
    float progress() const { return m_progress; }
    bool IsDone() const { return m_done; }
    bool holdActivation = false;

private:
    friend class Engine;
    float m_progress = 0;
    bool m_done = false;
    int m_framesLoading = 0;
};

namespace Scenes {

using Builder = std::function<void(Scene&)>;
using LoadedListener = std::function<void(Scene&, LoadMode)>;

/// Appends a scene to the build list; its index is its position.
void AddToBuildList(std::string name, Builder builder);
int BuildListSize();
/// -1 when the name is not in the build list.
int BuildIndexOf(std::string_view name);
std::string NameOfBuildIndex(int index);

/// An unknown name or index logs an error and loads nothing.
void LoadScene(std::string_view name, LoadMode mode = LoadMode::Replace);
void LoadScene(int buildIndex, LoadMode mode = LoadMode::Replace);
/// Null for an unknown name or index (logged).
std::shared_ptr<SceneLoad> LoadInBackground(std::string_view name, LoadMode mode = LoadMode::Replace);
std::shared_ptr<SceneLoad> LoadInBackground(int buildIndex, LoadMode mode = LoadMode::Replace);

Scene& Active();
void SetActive(Scene& scene);

/// Called after a loaded scene's objects are created and activated, before their first frame.
int OnLoaded(LoadedListener listener);
void RemoveLoadedListener(int id);

}  // namespace Scenes
}  // namespace engine
