#pragma once
// The main menu: a small arena whose three fruit stand for the three modes; cutting one
// loads its mode's scene.
namespace engine {
class Scene;
}

namespace content {

void BuildMainMenuScene(engine::Scene& scene);
/// Builds the menu fruit's meshes ahead of the scene; any thread, no engine needed.
void PregenerateMainMenuFruit();

}  // namespace content
