#pragma once
// A loaded scene: the objects a builder made, by name and build index.
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class Transform;

class Scene {
public:
    Scene(std::string name, int buildIndex, int handle) : m_name(std::move(name)), m_buildIndex(buildIndex), m_handle(handle) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    /// -1 for scenes outside the build list (the kept-objects scene).
    int buildIndex() const { return m_buildIndex; }
    int handle() const { return m_handle; }
    bool IsLoaded() const { return m_loaded; }

    /// A new object in this scene (under parent when given), tagged.
    SceneObject& CreateObject(std::string name, std::string tag = "", Transform* parent = nullptr);
    void RootObjects(std::vector<SceneObject*>& out) const;

private:
    friend class Engine;
    std::string m_name;
    int m_buildIndex;
    int m_handle;
    bool m_loaded = true;
};

}  // namespace engine
