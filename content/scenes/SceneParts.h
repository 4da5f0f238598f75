#pragma once
// Parts that several scenes share.
namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

/// An arena camera whose view the blade's 100-unit rays reach into every corner of, with
/// fruit of kFruitRadius (GameplayTemplates.h) a comfortable size: at (0, 0, -distance).
inline constexpr float kArenaCameraDistance = 75;
inline constexpr float kArenaFieldOfView = 40;

/// The blade: a kinematic body that follows the mouse, its trigger colliders under its first
/// child (hidden until something shows them) and its trail under the second. Returns the
/// slicer's object, which the round controller hides at the end of a round.
engine::SceneObject& BuildSlicer(engine::Scene& scene);

}  // namespace content
