#pragma once
// The main menu: a small arena whose three fruit stand for the three modes; cutting one
// loads its mode's scene.
namespace engine {
class Scene;
}

namespace content {

void BuildMainMenuScene(engine::Scene& scene);

}  // namespace content
