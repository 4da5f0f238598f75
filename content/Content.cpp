#include "content/Content.h"

#include <string>

#include "content/scenes/MainMenuScene.h"
#include "content/scenes/ModeScenes.h"
#include "content/scenes/ShellScenes.h"
#include "content/templates/GameplayTemplates.h"
#include "engine/SceneManager.h"
#include "game/GameTypes.h"

namespace content {

void RegisterContent(const GameOptions&) {
    RegisterGameplayTemplates();
    // In the order of the Scene enumeration, so that a scene's build index is its value.
    using engine::SceneManager::AddToBuildList;
    AddToBuildList(std::string(ToString(Scene::LogoScene)), BuildLogoScene);
    AddToBuildList(std::string(ToString(Scene::LoadingScene)), BuildLoadingScene);
    AddToBuildList(std::string(ToString(Scene::MainMenuScene)), BuildMainMenuScene);
    AddToBuildList(std::string(ToString(Scene::ClassicModeScene)), BuildClassicModeScene);
    AddToBuildList(std::string(ToString(Scene::ArcadeModeScene)), BuildArcadeModeScene);
    AddToBuildList(std::string(ToString(Scene::RelaxModeScene)), BuildRelaxModeScene);
}

}  // namespace content
