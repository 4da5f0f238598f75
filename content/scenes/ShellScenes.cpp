#include "content/scenes/ShellScenes.h"

#include <string>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "game/Tags.h"

namespace content {

namespace {
void BuildCameraOnly(engine::Scene& scene) {
    auto& camera = scene.CreateObject("Main Camera", std::string(Tags::cameraTag));
    camera.transform().SetPosition({0, 0, -10});
    camera.AddComponent<engine::Camera>().backgroundColor = engine::Color::Black();
}
}  // namespace

void BuildLogoScene(engine::Scene& scene) { BuildCameraOnly(scene); }
void BuildLoadingScene(engine::Scene& scene) { BuildCameraOnly(scene); }

}  // namespace content
