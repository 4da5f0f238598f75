#pragma once
// The scenes of the shell before the main menu.
namespace engine {
class Scene;
}

namespace content {

void BuildLogoScene(engine::Scene& scene);
void BuildLoadingScene(engine::Scene& scene);

}  // namespace content
