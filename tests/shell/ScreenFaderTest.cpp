// The timed cross-fader and its fader reference: the scene steps along the start-up chain, the
// automatic advance out of the first scene, quitting, and a second fader template in one scene.
#include "shell/ScreenFaderSingleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ShellWorld.h"
#include "content/templates/ShellTemplates.h"
#include "engine/Templates.h"
#include "shell/FaderReferenceSetup.h"

using namespace shelltest;

namespace {

struct ScreenFader : ::testing::Test {
    ProcessState state;
    engine::Engine engine;

    ScreenFader() {
        content::RegisterShellTemplates();
        AddGameBuildList({});
    }
    void Open(Scene scene) {
        engine::Scenes::LoadScene(static_cast<int>(scene));
        engine.Frame();
    }
    static int ActiveIndex() { return engine::Scenes::Active().buildIndex(); }
    static float CoverAlpha() {
        const ScreenFaderSingleton* fader = ScreenFaderSingleton::Instance();
        return fader && fader->screenFadeTexture ? fader->screenFadeTexture->color.a : -1;
    }
};

}  // namespace

// Each scene step moves at most one scene, and only from the scenes it names.
TEST_F(ScreenFader, SceneStepsMoveOneStepFromTheScenesTheyName) {
    using Step = void (ScreenFaderSingleton::*)();
    struct Case {
        const char* what;
        Step step;
        Scene from, to;
    };
    const Case cases[] = {
        {"LoadLevel from the logo", &ScreenFaderSingleton::LoadLevel, Scene::LogoScene, Scene::LoadingScene},
        {"LoadLevel again, from the loading scene", &ScreenFaderSingleton::LoadLevel, Scene::LoadingScene, Scene::MainMenuScene},
        {"LoadLevel in the main menu", &ScreenFaderSingleton::LoadLevel, Scene::MainMenuScene, Scene::MainMenuScene},
        {"LoadLevel in a mode", &ScreenFaderSingleton::LoadLevel, Scene::RelaxModeScene, Scene::RelaxModeScene},
        {"back from the main menu", &ScreenFaderSingleton::ReturnToPreviousScene, Scene::MainMenuScene, Scene::LoadingScene},
        {"back from a mode", &ScreenFaderSingleton::ReturnToPreviousScene, Scene::ClassicModeScene, Scene::ClassicModeScene},
        {"back from the loading scene", &ScreenFaderSingleton::ReturnToPreviousScene, Scene::LoadingScene, Scene::LoadingScene},
        {"main menu from a mode", &ScreenFaderSingleton::LoadMainMenu, Scene::ArcadeModeScene, Scene::MainMenuScene},
        {"reload", &ScreenFaderSingleton::ReloadCurrentLevel, Scene::ArcadeModeScene, Scene::ArcadeModeScene},
    };
    // In a scene other than the first, so that the fader does not start its own advance.
    Open(Scene::MainMenuScene);
    ScreenFaderSingleton& fader = *ScreenFaderSingleton::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.from);
        const int handle = engine::Scenes::Active().handle();
        (fader.*c.step)();
        engine.RunFrames(3);
        EXPECT_EQ(ActiveIndex(), static_cast<int>(c.to));
        if (c.step == &ScreenFaderSingleton::ReloadCurrentLevel) {
            EXPECT_NE(engine::Scenes::Active().handle(), handle);
        }
    }
}

// In the first scene the fader advances by itself: covered from 2.95 s, the loading scene at 3 s,
// uncovered from 4 s to 4.85 s.
TEST_F(ScreenFader, AdvancesOutOfTheFirstSceneOnItsOwn) {
    Open(Scene::LogoScene);
    ASSERT_NE(ScreenFaderSingleton::Instance(), nullptr);
    engine.Frame();  // its first frame

    struct Check {
        double at;
        Scene scene;
        float alpha;  // -1: still moving
    };
    const Check checks[] = {
        {1.9, Scene::LogoScene, 0}, {2.5, Scene::LogoScene, -1}, {2.97, Scene::LogoScene, 1},
        {3.1, Scene::LoadingScene, 1}, {3.9, Scene::LoadingScene, 1}, {4.4, Scene::LoadingScene, -1},
        {4.9, Scene::LoadingScene, 0},
    };
    const double start = engine::Time::GameSecondsExact();
    for (const Check& c : checks) {
        engine.RunSeconds(c.at - (engine::Time::GameSecondsExact() - start));
        SCOPED_TRACE(c.at);
        EXPECT_EQ(ActiveIndex(), static_cast<int>(c.scene));
        if (c.alpha >= 0)
            EXPECT_NEAR(CoverAlpha(), c.alpha, 0.02f);
        else
            EXPECT_TRUE(CoverAlpha() > 0.05f && CoverAlpha() < 0.95f) << CoverAlpha();
    }
}

TEST_F(ScreenFader, QuitsAfterOneAndAQuarterSecondsOfGameTimeBehindTheCover) {
    Open(Scene::MainMenuScene);
    ScreenFaderSingleton::Instance()->FadeAndQuitApplication();
    engine.RunSeconds(1.2);
    EXPECT_FALSE(engine.QuitRequested());
    EXPECT_GT(CoverAlpha(), 0.9f);
    engine.RunSeconds(0.1);
    EXPECT_TRUE(engine.QuitRequested());
}

// Two fader templates in one scene: the second image removes itself and the first stays the
// reference; the duplicate going away does not count as shutting down, so cross-fades still run,
// on real time even while game time stands still.
TEST_F(ScreenFader, ASecondFaderTemplateRemovesItsImageAndTheFirstKeepsFading) {
    Open(Scene::MainMenuScene);
    const engine::Template* t = engine::Templates::Find(GameVariables::kFaderTemplatePath);
    ASSERT_NE(t, nullptr);
    engine::SceneObject& first = engine::Instantiate(*t);
    engine::SceneObject& second = engine::Instantiate(*t);
    FaderReferenceSetup* firstReference = first.GetInChildren<FaderReferenceSetup>(true);
    ASSERT_NE(firstReference, nullptr);
    const engine::Ref<engine::SceneObject> secondImage = &second.transform().Child(0).sceneObject();
    engine.Frame();

    EXPECT_FALSE(secondImage) << "the second image object destroys itself";
    EXPECT_EQ(FaderReferenceSetup::ourFaderReference.Get(), firstReference);
    EXPECT_FALSE(FaderReferenceSetup::IsApplicationQuiting());
    EXPECT_EQ(firstReference->parentCanvas.Get(), &first);

    ScreenFaderSingleton& fader = *ScreenFaderSingleton::Instance();
    EXPECT_EQ(fader.screenFadeTexture.Get(), firstReference->faderRawImage.Get());
    engine::Time::SetScale(0);
    fader.FadeOut();
    engine.RunFrames(30);  // half a second of real time
    EXPECT_NEAR(CoverAlpha(), 0.5f / 0.95f, 0.03f);
    engine.RunFrames(30);
    EXPECT_FLOAT_EQ(CoverAlpha(), 1);

    // Scene loads keep the reference and its canvas.
    Open(Scene::ClassicModeScene);
    EXPECT_EQ(FaderReferenceSetup::ourFaderReference.Get(), firstReference);
}
