// The loaders of the first scenes: the three drivers out of the logo scene, the loading screen and
// its fallbacks, the logo jingle, and the game loader met again in a later scene.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ShellWorld.h"
#include "content/templates/ShellTemplates.h"
#include "core/theLocalizer.h"
#include "engine/Preferences.h"
#include "shell/FaderCaller.h"
#include "shell/GameLoader.h"
#include "shell/LoadingGame.h"
#include "shell/SoundManager.h"
#include "shell/VennorLogo.h"
#include "shell/ZvFirstLoader.h"
#include "shell/ZvLogoHandler.h"
#include "ui/UIHandler.h"

using namespace shelltest;

namespace {

struct Loaders : ::testing::Test {
    ProcessState state;
    LogCapture errors;
    std::optional<engine::Engine> engine;

    /// A new engine (one runs at a time) with the game's build list, in the logo scene.
    engine::Engine& Boot(const std::function<Builder(Scene)>& build) {
        engine.reset();
        engine.emplace();
        content::RegisterShellTemplates();
        AddGameBuildList(build);
        engine::Scenes::LoadScene(static_cast<int>(Scene::LogoScene));
        engine->Frame();
        return *engine;
    }
    static std::vector<std::string> OpenScenes() {
        std::vector<std::string> names;
        for (const auto& s : engine::Engine::Current().loadedScenes()) names.push_back(s->name());
        return names;
    }
};

std::function<Builder(Scene)> Only(Scene which, Builder builder) {
    return [which, builder](Scene s) { return s == which ? builder : Builder{}; };
}

}  // namespace

// Any of the three drivers takes the logo scene on to the loading scene: the first loader adds it
// to the open scenes, the logo handler changes to it behind the overlay, the screen fader loads it
// at 3 s.
TEST_F(Loaders, EachLogoDriverReachesTheLoadingScene) {
    struct Case {
        const char* what;
        Builder logo;
        double within;
        std::vector<std::string> open;
    };
    const Case cases[] = {
        {"first loader", [](engine::Scene& s) { s.CreateObject("Loader").Add<ZvFirstLoader>(); }, 0.5,
         {"LogoScene", "LoadingScene"}},
        {"logo handler",
         [](engine::Scene& s) { s.CreateObject("Logo").Add<ZvLogoHandler>().m_nextScene = "LoadingScene"; }, 1.0,
         {"LoadingScene"}},
        {"screen fader", [](engine::Scene& s) { s.CreateObject("Caller").Add<FaderCaller>(); }, 3.2,
         {"LoadingScene"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine& e = Boot(Only(Scene::LogoScene, c.logo));
        ASSERT_EQ(OpenScenes(), std::vector<std::string>{"LogoScene"});
        EXPECT_TRUE(RunUntil(e, [] { return OpenScenes().back() == "LoadingScene"; }, c.within));
        e.Frame();
        EXPECT_EQ(OpenScenes(), c.open);
    }
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

// The loading screen switches its next scene in at 85 % and marks the game loaded; with no next
// scene it asks for "IngameScene", which the build does not hold: the engine reports it and the
// screen stays.
TEST_F(Loaders, LoadingScreenLoadsItsNextSceneOrTheFallback) {
    for (const char* next : {"MainMenuScene", ""}) {
        SCOPED_TRACE(next);
        LogCapture reported;
        LoadingGame::IsGameLoaded = false;
        engine::Engine& e = Boot(Only(Scene::LoadingScene, [next](engine::Scene& s) {
            s.CreateObject("Loading").Add<LoadingGame>().m_nextScene = next;
        }));
        engine::Scenes::LoadScene("LoadingScene");
        e.RunFrames(10);
        if (*next) {
            EXPECT_EQ(ActiveScene(), "MainMenuScene");
            EXPECT_TRUE(LoadingGame::IsGameLoaded);
        } else {
            EXPECT_EQ(ActiveScene(), "LoadingScene");
            EXPECT_FALSE(LoadingGame::IsGameLoaded);
            EXPECT_TRUE(reported.Has("'IngameScene'"));
        }
    }
}

TEST_F(Loaders, CheckLoadGameLoadsTheLoadingSceneOnlyBeforeAGameWasLoaded) {
    engine::Engine& e = Boot({});
    LoadingGame::IsGameLoaded = true;
    EXPECT_FALSE(LoadingGame::CheckLoadGame());
    e.Frame();
    EXPECT_EQ(ActiveScene(), "LogoScene");

    LoadingGame::IsGameLoaded = false;
    EXPECT_TRUE(LoadingGame::CheckLoadGame());
    e.Frame();
    EXPECT_EQ(ActiveScene(), "LoadingScene");
}

TEST_F(Loaders, LogoJinglePlaysOnlyWithSoundOnAndASource) {
    struct Case {
        bool soundOn, source, plays;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        engine::Engine& e = Boot({});
        ZvMusicSave::SoundIsOn = c.soundOn;
        engine::AudioSource* jingle = nullptr;
        {
            engine::Engine::ConstructionScope scope(e);
            auto& logo = engine::CreateObject("Logo");
            if (c.source) {
                jingle = &logo.Add<engine::AudioSource>();
                jingle->clip = content::CatalogClip("logo_jingle");
            }
            logo.Add<VennorLogo>();
        }
        e.Frame();
        if (jingle) {
            EXPECT_EQ(jingle->IsPlaying(), c.plays) << "sound on " << c.soundOn;
        }
    }
    EXPECT_TRUE(errors.lines.empty());
}

// A game loader in a later scene finds every service and makes no second one, but still switches
// multi-touch off, sets the frame rate and the logging, and pauses the audio as the stored sound
// switch says.
TEST_F(Loaders, ALaterGameLoaderCreatesNothingNewButReappliesItsSettings) {
    engine::Engine& e = Boot([](Scene s) -> Builder {
        if (s != Scene::LogoScene && s != Scene::MainMenuScene) return {};
        return [](engine::Scene& scene) { content::AddGameLoader(scene); };
    });
    ASSERT_NE(SoundManager::Instance(), nullptr);
    ASSERT_TRUE(UIHandler::I());
    ASSERT_TRUE(theLocalizer::I);
    const SoundManager* sounds = SoundManager::Instance();
    const UIHandler* pages = UIHandler::I().Get();
    EXPECT_FALSE(pages->m_menus.empty());

    engine::GetInput().SetMultiTouchEnabled(true);
    engine::Time::SetTargetFps(30);
    engine::Log::SetEnabled(true);
    engine::Preferences::SetInt("SOUND_ON", 0);
    engine::Scenes::LoadScene("MainMenuScene");
    e.Frame();

    ASSERT_EQ(ActiveScene(), "MainMenuScene");
    EXPECT_EQ(engine::FindAll<SoundManager>().size(), 1u);
    EXPECT_EQ(engine::FindAll<UIHandler>().size(), 1u);
    EXPECT_EQ(engine::FindAll<theLocalizer>().size(), 1u);
    EXPECT_EQ(SoundManager::Instance(), sounds);
    EXPECT_EQ(UIHandler::I().Get(), pages);
    EXPECT_FALSE(engine::GetInput().MultiTouchEnabled());
    EXPECT_EQ(engine::Time::TargetFps(), 60);
    EXPECT_FALSE(engine::Log::Enabled());
    EXPECT_FALSE(ZvMusicSave::SoundIsOn);
    EXPECT_TRUE(engine::Audio::Paused());
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}
