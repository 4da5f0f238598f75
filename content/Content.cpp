/*
 * Connects the game's content to the running engine and sets up what is generated before first
 * use. RegisterContent fills the templates, the scene build list, the run report and, on request,
 * adds the built-in player. ConfigureGeneratedContent sets process-wide switches for generation,
 * so it has to run before PregenerateStartAssets or the workers make anything.
 * PregenerateStartAssets then makes what the first scene will ask for.
 */
#include "content/Content.h"

#include <string>
#include <thread>

#include "content/Ahead.h"
#include "content/AssetCache.h"
#include "content/EngineAssets.h"
#include "content/RunReport.h"
#include "content/ShellReport.h"
#include "content/ads/HouseAdView.h"
#include "content/autoplay/Autoplayer.h"
#include "content/scenes/ArenaDressing.h"
#include "content/scenes/FrameworkShowcase.h"
#include "content/scenes/MainMenuScene.h"
#include "content/scenes/ModeScenes.h"
#include "content/scenes/ShellScenes.h"
#include "content/templates/GameplayTemplates.h"
#include "content/templates/ShellTemplates.h"
#include "engine/Report.h"
#include "engine/Scene.h"
#include "engine/Scenes.h"
#include "engine/SceneObject.h"
#include "game/GameTypes.h"

namespace content {

void RegisterContent(const GameOptions& options) {
    RegisterGameplayTemplates();
    RegisterShellTemplates();
    ads::RegisterHouseAdView();
    // In the order of the Scene enumeration, so that a scene's build index is its value.
    using engine::Scenes::AddToBuildList;
    AddToBuildList(std::string(ToString(Scene::LogoScene)), BuildLogoScene);
    AddToBuildList(std::string(ToString(Scene::LoadingScene)), BuildLoadingScene);
    AddToBuildList(std::string(ToString(Scene::MainMenuScene)), BuildMainMenuScene);
    AddToBuildList(std::string(ToString(Scene::ClassicModeScene)), BuildClassicModeScene);
    AddToBuildList(std::string(ToString(Scene::ArcadeModeScene)), BuildArcadeModeScene);
    AddToBuildList(std::string(ToString(Scene::RelaxModeScene)), BuildRelaxModeScene);
    // Outside the game's flow, after its scenes so that their build indices stay.
    AddToBuildList("FrameworkShowcase", [seed = options.seed](engine::Scene& scene) { BuildFrameworkShowcase(scene, seed); });

    engine::Report::SetSection("game", GameReport);
    engine::Report::SetSection("shell", ShellReport);
    // The counters are read when the section's function is called, not at registration, so entries
    // handled in between are included.
    engine::Report::SetSection("generated_content", [] {
        const cache::Counts counts = cache::CountsSoFar();
        return nlohmann::json{{"generated", counts.generated}, {"from_disk", counts.hits}, {"rejected", counts.rejected},
                              {"length_only_sounds", LengthOnlySounds()}};
    });
    if (options.autoplay) {
        // Captured by value: the caller's options may be gone by the time a scene loads.
        engine::Scenes::OnLoaded([options](engine::Scene& scene, engine::LoadMode) {
            auto& player = scene.CreateObject("Autoplayer").Add<Autoplayer>();
            player.menuMode = options.autoplayMode;
            player.seed = options.seed;
        });
    }
}

void ConfigureGeneratedContent(const std::string& dataFolder, bool headless) {
    // Without a data folder the cache gets an empty path, which turns it off; appending regardless
    // would name /generated at the root.
    cache::SetFolder(dataFolder.empty() ? std::string() : dataFolder + "/generated");
    SetLengthOnlySounds(headless);
    SetShapeOnlyMeshes(headless);
    // Only permits the workers; they start once StartMakingAhead is called during the logo.
    SetMakingAhead(true);
}

void PregenerateStartAssets(std::string_view startScene) {
    const std::string_view scene = startScene.empty() ? ToString(Scene::LogoScene) : startScene;
    // The sound manager's clips, in every scene's first frame.
    for (int i = 0; i < procedural::kWhooshVariants; ++i) PregenerateSound("whoosh_" + std::to_string(i));
    for (int i = 0; i < procedural::kSplatVariants; ++i) PregenerateSound("splat_" + std::to_string(i));
    for (const char* name : {"bomb_impact", "fail", "bomb_explosion", "click", "slow_motion"}) PregenerateSound(name);
    // Beyond the shared clips only the jingle is made here; the menu's and the rounds' content is
    // left to the workers started while the logo shows.
    if (scene == ToString(Scene::LogoScene)) {
        PregenerateSound("logo_jingle");
        return;
    }
    if (scene == ToString(Scene::LoadingScene)) return;
    // The meshes take as long as the rest: a second thread keeps both within the window's opening.
    const bool menu = scene == ToString(Scene::MainMenuScene);
    // Names other than the logo's, the loading scene's or the menu's count as a round here. The
    // jthread joins when it leaves scope, so the function returns only once the meshes are done
    // too.
    std::jthread meshes([menu] { menu ? PregenerateMainMenuFruit() : PregenerateThrownAssets(); });
    // The menu and the rounds stand in front of the arena background.
    PregenerateStoredBackground();
    PregenerateSound(menu ? "music_menu" : "music_round");
}

}  // namespace content
