// The whole shell, headless, with the game's own content: launch in the logo scene, on through the
// loading scene to the main menu, a stroke of the mouse across a menu fruit into its mode, the
// game-over page once the round is lost, and a replay.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "content/Content.h"
#include "content/ShellReport.h"
#include "core/theLocalizer.h"
#include "engine/Random.h"
#include "engine/render/Camera.h"
#include "game/DestroyFruit.h"
#include "game/GameController.h"
#include "shell/FadeOutScreen.h"
#include "shell/ScreenFaderSingleton.h"
#include "shell/SoundManager.h"
#include "shell/UIHome.h"
#include "shell/UIHud.h"
#include "shell/UIPause.h"
#include "tests/shell/ShellWorld.h"
#include "ui/UIHandler.h"

using namespace shelltest;

namespace {

std::vector<std::string> Names(const nlohmann::json& list) {
    std::vector<std::string> names;
    for (const auto& n : list) names.push_back(n.get<std::string>());
    return names;
}

engine::Vector2 OnScreen(const engine::Vector3& world) {
    const engine::Vector3 s = engine::Camera::Primary()->WorldToScreen(world);
    return {s.x, s.y};
}

bool CurrentPageIs(const std::type_info& type) {
    const UIHandler* pages = UIHandler::I().Get();
    return pages && pages->IsCurrMenu(type);
}

}  // namespace

TEST(ShellFlow, FromTheLogoThroughAMenuFruitToGameOverAndAReplay) {
    ProcessState state;
    LogCapture errors;
    engine::Engine engine;
    engine::Random::Seed(5);
    content::RegisterContent();
    std::vector<std::string> loaded;
    engine::Scenes::OnLoaded([&](engine::Scene& s, engine::LoadMode) { loaded.push_back(s.name()); });
    engine::Scenes::LoadScene(0);

    // Logo, loading scene, main menu; the cover lifts and the home page is up.
    ASSERT_TRUE(RunUntil(engine, [] { return ActiveScene() == "MainMenuScene"; }, 6.0));
    EXPECT_EQ(loaded, (std::vector<std::string>{"LogoScene", "LoadingScene", "MainMenuScene"}));
    EXPECT_TRUE(LoadingGame::IsGameLoaded);
    ASSERT_TRUE(RunUntil(engine, [] {
        const ScreenFaderSingleton* fader = ScreenFaderSingleton::Instance();
        return fader && fader->screenFadeTexture && fader->screenFadeTexture->color.a < 0.01f &&
               FadeOutScreen::Instance()->IsFinished(-1);
    }, 2.0));
    EXPECT_TRUE(CurrentPageIs(typeid(UIHome)));
    EXPECT_NE(SoundManager::Instance(), nullptr);
    EXPECT_TRUE(theLocalizer::I);
    EXPECT_FALSE(engine::GetInput().MultiTouchEnabled());

    // A stroke of the mouse across the Classic fruit.
    DestroyFruit* classic = nullptr;
    for (DestroyFruit* f : engine::FindAll<DestroyFruit>())
        if (!f->inGameScene && f->m_sceneToLoad == Scene::ClassicModeScene) classic = f;
    ASSERT_NE(classic, nullptr);
    const engine::Vector3 centre = classic->transform().Position();
    engine.inputDevice().PressMouse(OnScreen(centre - engine::Vector3(10, 1, 0)));
    engine.Frame();
    for (int i = 1; i <= 10; ++i) {
        engine.inputDevice().MoveMouse(OnScreen(centre + engine::Vector3(-10.0f + 2.0f * static_cast<float>(i), 0, 0)));
        engine.Frame();
    }
    engine.inputDevice().ReleaseMouse(OnScreen(centre + engine::Vector3(10, 1, 0)));
    engine.Frame();
    ASSERT_TRUE(RunUntil(engine, [] { return ActiveScene() == "ClassicModeScene"; }, 1.5)) << "the cut leads into the mode";
    ASSERT_TRUE(GameController::GameControllerInstance);
    EXPECT_TRUE(CurrentPageIs(typeid(UIHud)));

    // Nothing is cut: the round is lost, and the game-over page comes up after waitForMenuAtEnd.
    ASSERT_TRUE(RunUntil(engine, [] { return !GameController::GameControllerInstance->gameIsRunning; }, 40.0));
    const double ended = engine::Time::GameSecondsExact();
    const float wait = GameController::GameControllerInstance->waitForMenuAtEnd;
    ASSERT_TRUE(RunUntil(engine, [] { return CurrentPageIs(typeid(UIPause)); }, 3.0));
    EXPECT_NEAR(engine::Time::GameSecondsExact() - ended, wait, 0.05);
    const nlohmann::json report = content::ShellReport();
    EXPECT_EQ(report["active_scene"], "ClassicModeScene");
    EXPECT_EQ(Names(report["page_stack"]), (std::vector<std::string>{"UIHud", "UIPause"}));
    EXPECT_EQ(Names(report["enabled_pages"]), std::vector<std::string>{"UIPause"});
    EXPECT_EQ(report["pause_title"], "GAMEOVER");
    EXPECT_EQ(report["paused"], false);
    EXPECT_TRUE(report["sound_on"]);
    EXPECT_TRUE(report["music_on"]);

    // Replay: the same mode again, fresh, with no misses and the HUD up.
    UIPause& page = *UIHandler::I()->GetMenu<UIPause>();
    Click(engine, page.transform().FindChild("Box/ReplayButton")->sceneObject());
    const engine::Ref<GameController> lost = GameController::GameControllerInstance;
    ASSERT_TRUE(RunUntil(engine, [&] { return !lost && GameController::GameControllerInstance; }, 1.5));
    EXPECT_EQ(ActiveScene(), "ClassicModeScene");
    EXPECT_TRUE(GameController::GameControllerInstance->gameIsRunning);
    EXPECT_EQ(GameVariables::FruitMissed, 0);
    EXPECT_TRUE(CurrentPageIs(typeid(UIHud)));
    EXPECT_EQ(Names(content::ShellReport()["page_stack"]), std::vector<std::string>{"UIHud"});
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}
