#pragma once
// Templates stand in for editor prefabs: a named builder that fills a fresh object hierarchy.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {

class SceneObject;
class Transform;

struct Template {
    std::string name;
    /// Fills the root (already named after the template) with components and children.
    std::function<void(SceneObject& root)> build;
};

namespace Templates {
/// Registers a template for the running engine; a second registration of a name replaces it.
const Template& Register(std::string name, std::function<void(SceneObject& root)> build);
/// Null when no template has that name.
const Template* Find(std::string_view name);
}  // namespace Templates

/// Builds a template's objects, places the root, then runs their creation hooks.
SceneObject& Instantiate(const Template& t, const Vector3& position = Vector3(0),
                         const Quaternion& rotation = Quaternion(1, 0, 0, 0), Transform* parent = nullptr);

}  // namespace engine
