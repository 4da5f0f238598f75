// The pause menu with the game's own page-handler template: pausing and resuming (with and without
// a freeze), the back key, the game-over page, leaving a round, the panel slide and the switches.
// The arena is a small stand-in; the pages and their buttons are the real ones, clicked through
// the event system.
#include "shell/SettingsAndPauseMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "ShellWorld.h"
#include "content/scenes/SceneParts.h"
#include "content/templates/ShellTemplates.h"
#include "engine/AppPause.h"
#include "engine/Backend.h"
#include "engine/Cursor.h"
#include "engine/Preferences.h"
#include "engine/ui/UI.h"
#include "game/FreezeEffect.h"
#include "game/GameVariables.h"
#include "game/QelTouchSlicer.h"
#include "game/Tags.h"
#include "shell/ComfortSettings.h"
#include "shell/FadeOutScreen.h"
#include "shell/UIHud.h"
#include "shell/UIPause.h"
#include "ui/UIHandler.h"

using namespace shelltest;

namespace {

enum class Freeze { None, Off, On };

struct PauseMenu : ::testing::Test {
    ProcessState state;
    engine::Engine engine;
    LogCapture errors;
    Freeze freeze = Freeze::None;
    bool slideOnRealTime = true;

    PauseMenu() {
        content::RegisterShellTemplates();
        AddGameBuildList([this](Scene s) -> Builder {
            if (s == Scene::MainMenuScene)
                return [](engine::Scene& scene) {
                    content::AddGameLoader(scene);
                    scene.CreateObject("SettingsAndPauseMenu").Add<SettingsAndPauseMenu>();
                };
            if (s == Scene::ClassicModeScene) return [this](engine::Scene& scene) { BuildArena(scene); };
            return {};
        });
    }

    // What a mode scene gives the menu: services, camera and blade, the darkening backdrop and the
    // sliding panel, the music, and a freeze effect when asked for.
    void BuildArena(engine::Scene& scene) {
        content::AddGameLoader(scene);
        auto& camera = scene.CreateObject("Main Camera", std::string(Tags::cameraTag));
        camera.transform().SetPosition({0, 0, -content::kArenaCameraDistance});
        camera.Add<engine::Camera>().fieldOfView = content::kArenaFieldOfView;
        content::BuildSlicer(scene);
        if (freeze != Freeze::None)
            scene.CreateObject("Freeze").Add<FreezeEffect>().freezeEffectIsOn = freeze == Freeze::On;

        auto& canvas = scene.CreateObject("PauseMenu");
        canvas.Add<engine::ui::Canvas>();
        auto& dim = scene.CreateObject("Dim", "", &canvas.transform());
        dim.Add<engine::ui::UIRect>().Stretch();
        dim.Add<engine::ui::Image>().color = {0, 0, 0, 0.5f};
        dim.SetActive(false);
        auto& panel = scene.CreateObject("Panel", "", &canvas.transform());
        panel.Add<engine::ui::UIRect>();
        auto& menu = scene.CreateObject("SettingsAndPauseMenu").Add<SettingsAndPauseMenu>();
        menu.tintedColorBG = dim;
        menu.pauseMenu = panel;
        menu.ignoreGameTime = slideOnRealTime;
        menu.slideFromPosition = {0, -700, 0};
        menu.moveSpeed = 1;
        auto& music = scene.CreateObject("Music").Add<engine::AudioSource>();
        music.clip = content::CatalogClip("click");
        menu.musicASource = music;
        auto& slider = scene.CreateObject("MuteSlider", "", &canvas.transform()).Add<engine::ui::Slider>();
        menu.musicOnOffSlider = slider;
    }

    /// A fresh arena with the HUD page open, as a round starts.
    void OpenArena(Freeze f = Freeze::None) {
        freeze = f;
        engine::Scenes::LoadScene(std::string(ToString(Scene::ClassicModeScene)));
        engine.Frame();
        UIHandler::I()->HideAllMenus();
        UIHandler::I()->GotoMenu(typeid(UIHud), false, false);
        engine.RunFrames(30);  // the HUD fades in
    }

    SettingsAndPauseMenu& Menu() const { return *SettingsAndPauseMenu::instance; }
    UIPause& PausePage() const { return *UIHandler::I()->GetMenu<UIPause>(); }
    std::type_index Current() const {
        const UIPage* page = UIHandler::I()->GetCurrMenu().Get();
        return page ? std::type_index(typeid(*page)) : std::type_index(typeid(void));
    }
    /// An object of the HUD page or of the pause page by its path under the page.
    static engine::SceneObject& OnPage(const UIPage& page, const char* path) {
        engine::Transform* t = page.transform().FindChild(path);
        if (!t) throw std::runtime_error(std::string("no ") + path);
        return t->sceneObject();
    }
    engine::SceneObject& Button(const char* path) const {
        if (std::string_view(path) == "PauseButton") return OnPage(*UIHandler::I()->GetMenu<UIHud>(), path);
        return OnPage(PausePage(), (std::string("Box/") + path).c_str());
    }
    void PressBack() {
        engine.inputDevice().PressBack();
        engine.Frame();
    }
    static bool SlicerOn() { return QelTouchSlicer::currentSlicer->enabled(); }
};

}  // namespace

// Pausing by the HUD button or the back key stops game time under the pause page; resuming by
// the page's button or the back key brings back 1.0, or 0.6 while a freeze is on, and closes the
// page. The blade is off while paused, and the backdrop goes once the panel is out.
TEST_F(PauseMenu, PauseAndResumeRestoreTheTimeScaleOfTheFreeze) {
    struct Freezes {
        Freeze freeze;
        float resumed;
    };
    for (const Freezes f : {Freezes{Freeze::None, 1.0f}, Freezes{Freeze::Off, 1.0f}, Freezes{Freeze::On, 0.6f}}) {
        for (const bool pauseByButton : {true, false}) {
            for (const bool resumeByButton : {true, false}) {
                SCOPED_TRACE(testing::Message() << "freeze " << static_cast<int>(f.freeze) << (pauseByButton ? ", HUD button" : ", back key")
                                                << (resumeByButton ? ", resume button" : ", back key"));
                OpenArena(f.freeze);
                if (pauseByButton)
                    Click(engine, Button("PauseButton"));
                else
                    PressBack();
                ASSERT_TRUE(Menu().isPaused);
                EXPECT_EQ(engine::Time::Scale(), 0);
                EXPECT_EQ(Current(), typeid(UIPause));
                EXPECT_EQ(PausePage().m_titleText->text, "PAUSED");
                EXPECT_TRUE(Button("ExitButton").IsActive());
                EXPECT_FALSE(SlicerOn());
                EXPECT_TRUE(engine::Audio::Paused());
                engine.RunFrames(60);
                EXPECT_FLOAT_EQ(Menu().step, 1) << "the panel slides in on real time";
                EXPECT_TRUE(Menu().tintedColorBG->IsActive());

                if (resumeByButton)
                    Click(engine, Button("ExitButton"));
                else
                    PressBack();
                EXPECT_FALSE(Menu().isPaused);
                EXPECT_FLOAT_EQ(engine::Time::Scale(), f.resumed);
                EXPECT_EQ(Current(), typeid(UIHud));
                EXPECT_TRUE(SlicerOn());
                EXPECT_FALSE(engine::Audio::Paused());
                engine.RunFrames(70);
                EXPECT_EQ(Menu().step, 0);
                EXPECT_FALSE(Menu().tintedColorBG->IsActive());
            }
        }
    }
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

// The back key, and the app going to the background, pause only a running round: not in the main
// menu, not at game over, and not while a replay is taking the scene away. Coming back from the
// background leaves the pause page up.
TEST_F(PauseMenu, BackKeyPausesOnlyARunningRound) {
    struct Case {
        const char* what;
        std::function<void(PauseMenu&)> before;
        bool pauses;
    };
    const Case cases[] = {
        {"playing", [](PauseMenu& t) { t.OpenArena(); }, true},
        {"main menu",
         [](PauseMenu& t) {
             engine::Scenes::LoadScene(std::string(ToString(Scene::MainMenuScene)));
             t.engine.RunFrames(2);
         },
         false},
        {"game over", [](PauseMenu& t) { t.OpenArena(), t.Menu().CallMenuOnly(); }, false},
        {"replay under way", [](PauseMenu& t) { t.OpenArena(), t.Menu().FaderReloadLevel(); }, false},
        {"replay under way, the 0.5 s guard over",
         [](PauseMenu& t) {
             t.OpenArena();
             t.Menu().FaderReloadLevel();
             t.Menu().TheGameIsDoneResetting();
         },
         false},
    };
    for (const bool background : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (background ? ", to the background" : ", back key"));
        c.before(*this);
        if (std::string_view(c.what) == "playing") {
            EXPECT_FALSE(engine::Cursor::Visible()) << "the blade is the pointer in a running round";
        }
        const bool ready = Menu().readyToMove;
        const std::type_index page = Current();
        if (background) {
            engine::App::NotifyPause(true);
            engine.Frame();
            engine::App::NotifyPause(false);
            engine.Frame();
        } else {
            PressBack();
        }
        if (!SettingsAndPauseMenu::instance) continue;  // the replay's new scene came in
        EXPECT_EQ(Menu().isPaused, c.pauses);
        EXPECT_EQ(Menu().readyToMove, c.pauses ? !ready : ready);
        EXPECT_EQ(engine::Time::Scale(), c.pauses ? 0 : 1);
        if (c.pauses) {
            EXPECT_EQ(Current(), std::type_index(typeid(UIPause)));
            EXPECT_TRUE(engine::Cursor::Visible()) << "the pause page needs the pointer";
        } else {
            EXPECT_EQ(Current(), page);
        }
        engine::Time::SetScale(1);
        engine.RunSeconds(1.5);  // let a pending change finish
    }
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

// At game over the page says "GAMEOVER", has no resume button and shows experience and level; the
// round's time scale is left alone. Home then leaves through the overlay.
TEST_F(PauseMenu, GameOverPageAndHome) {
    GameVariables::Experience = 1234;
    OpenArena();
    engine::Time::SetScale(0.5f);  // a freeze still on when the round ended
    GameVariables::FruitMissed = 3;
    Menu().CallMenuOnly();
    engine.Frame();
    EXPECT_EQ(Current(), typeid(UIPause));
    EXPECT_EQ(PausePage().m_titleText->text, "GAMEOVER");
    EXPECT_EQ(PausePage().m_scoreText->text, "1234");
    EXPECT_EQ(PausePage().m_levelText->text, "2");
    EXPECT_FALSE(Button("ExitButton").IsActive());
    EXPECT_FALSE(Menu().isPaused);
    EXPECT_TRUE(Menu().onlyMenuIsUp);
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 0.5f);
    EXPECT_FLOAT_EQ(PausePage().TransitionFactor(), 1) << "shown at once";

    Click(engine, Button("HomeButton"));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
    EXPECT_EQ(GameVariables::FruitMissed, 0);
    EXPECT_FALSE(Menu().onlyMenuIsUp);
    EXPECT_FALSE(Menu().readyToMove);
    EXPECT_NE(Current(), typeid(UIPause));
    EXPECT_TRUE(RunUntil(engine, [] { return ActiveScene() == "MainMenuScene"; }, 1.0));
}

// The game-over page shows the round's score and the mode's best, a bar of the way to the next
// level, and a moment for a new best or a level-up; a pause shows the bar only.
TEST_F(PauseMenu, GameOverShowsTheRoundsResults) {
    struct Case {
        const char* what;
        int32_t bestBefore, experienceBefore, score;
        const char* moment;
    };
    const Case cases[] = {
        {"below the best", 50, 100, 30, ""},
        {"new best", 20, 100, 30, "NEW BEST!"},
        {"new best and level up", 20, 480, 30, "NEW BEST!  LEVEL UP!"},
        {"a first round of nothing", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Preferences::SetInt(Tags::highestArcadeScore, c.bestBefore);
        engine::Preferences::SetInt(Tags::experience, c.experienceBefore);
        GameVariables::Reload();
        GameVariables::StoreRoundResult(GameModes::Arcade, c.score);
        OpenArena();
        Menu().CallMenuOnly();
        engine.Frame();
        ASSERT_EQ(Current(), typeid(UIPause));
        EXPECT_TRUE(PausePage().m_resultsObj->IsActive());
        EXPECT_EQ(PausePage().m_roundScoreText->text, "SCORE " + std::to_string(c.score));
        EXPECT_EQ(PausePage().m_bestText->text, "BEST " + std::to_string(std::max(c.bestBefore, c.score)));
        EXPECT_EQ(PausePage().m_momentText->text, c.moment);
        const float progress = static_cast<float>((c.experienceBefore + c.score) % GameVariables::kExperiencePerLevel) /
                               GameVariables::kExperiencePerLevel;
        EXPECT_FLOAT_EQ(PausePage().m_levelBarFill->anchorHigh.x, progress);
        Click(engine, Button("HomeButton"));
        ASSERT_TRUE(RunUntil(engine, [] { return ActiveScene() == "MainMenuScene"; }, 1.0));
    }
    // A pause over a running round shows no results.
    OpenArena();
    Menu().CallPauseAndMenu();
    engine.Frame();
    EXPECT_FALSE(PausePage().m_resultsObj->IsActive());
}

// Replay from the pause page or the game-over page: game time runs at 1 before the overlay starts
// (it fades on scaled time), the misses are zeroed, and the same scene comes back fresh.
TEST_F(PauseMenu, ReplayRestartsTheSceneAtFullSpeedWithNoMisses) {
    for (const bool gameOver : {false, true}) {
        SCOPED_TRACE(gameOver ? "game over" : "paused");
        OpenArena();
        GameVariables::FruitMissed = 2;
        if (gameOver) {
            engine::Time::SetScale(0.5f);  // a freeze still on when the round ended
            Menu().CallMenuOnly();
            engine.Frame();
        } else {
            Click(engine, Button("PauseButton"));
            ASSERT_TRUE(Menu().isPaused);
        }
        const int handle = engine::Scenes::Active().handle();

        Click(engine, Button("ReplayButton"));
        EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
        EXPECT_EQ(GameVariables::FruitMissed, 0);
        EXPECT_FALSE(Menu().isPaused);
        EXPECT_FALSE(Menu().onlyMenuIsUp);
        EXPECT_TRUE(Menu().theGameIsResetting);
        ASSERT_NE(FadeOutScreen::Instance(), nullptr);
        EXPECT_TRUE(FadeOutScreen::Instance()->m_async);
        EXPECT_TRUE(RunUntil(engine, [&] { return engine::Scenes::Active().handle() != handle; }, 1.0));
        EXPECT_EQ(ActiveScene(), ToString(Scene::ClassicModeScene));
        EXPECT_EQ(GameVariables::FruitMissed, 0);
        EXPECT_FALSE(Menu().isPaused);
    }
}

// With real time the panel slides while the game is paused; on game time it stands still.
TEST_F(PauseMenu, PanelSlidesOnRealTimeOnlyWhenToldTo) {
    for (const bool realTime : {true, false}) {
        SCOPED_TRACE(realTime);
        slideOnRealTime = realTime;
        OpenArena();
        Menu().CallPauseAndMenu();
        engine.RunFrames(30);
        EXPECT_NEAR(Menu().step, realTime ? 0.5f : 0.0f, 0.02f);
        EXPECT_NEAR(Menu().pauseMenu->transform().LocalPosition().y, realTime ? -350.0f : -700.0f, 15.0f);
        EXPECT_TRUE(Menu().tintedColorBG->IsActive());
        Menu().CallPauseAndMenu();
    }
}

// The panel's place out of view is measured for one screen; at rest out it is switched off, so a
// taller screen after a live resize does not bring it into sight.
TEST_F(PauseMenu, PanelAtRestOutStaysHiddenAfterAResize) {
    OpenArena();
    auto& screen = static_cast<engine::HeadlessBackend&>(engine.backend());
    engine::SceneObject& panel = *Menu().pauseMenu;
    EXPECT_FALSE(panel.IsActive());
    screen.SetScreenSize(640, 720);
    engine.RunFrames(2);
    EXPECT_FALSE(panel.IsActive());
    Menu().CallPauseAndMenu();
    engine.RunFrames(2);
    EXPECT_TRUE(panel.IsActive()) << "sliding in";
    Menu().CallPauseAndMenu();
    engine.RunSeconds(2);
    EXPECT_FALSE(panel.IsActive()) << "slid out";
    screen.SetScreenSize(480, 1000);
    engine.RunFrames(2);
    EXPECT_FALSE(panel.IsActive());
}

// The mute switch stores 1 then 0 and leaves the slider at 0; the page's music switch mutes the
// music too; with sound switched off on the page, closing it leaves the audio paused.
TEST_F(PauseMenu, SwitchesReachTheMusicAndTheStore) {
    OpenArena();
    SettingsAndPauseMenu& menu = Menu();
    menu.MuteAudio();
    EXPECT_EQ(engine::Preferences::GetInt("mutedAudio", -1), 1);
    EXPECT_TRUE(menu.musicASource->mute);
    EXPECT_FLOAT_EQ(menu.musicOnOffSlider->value(), 1);
    menu.MuteAudio();
    EXPECT_EQ(engine::Preferences::GetInt("mutedAudio", -1), 0);
    EXPECT_FALSE(menu.musicASource->mute);
    EXPECT_FLOAT_EQ(menu.musicOnOffSlider->value(), 0);

    Click(engine, Button("PauseButton"));
    Click(engine, Button("MusicButton"));
    EXPECT_FALSE(ZvMusicSave::MusicIsOn);
    EXPECT_EQ(engine::Preferences::GetInt("MUSIC_ON", -1), 0);
    EXPECT_TRUE(menu.musicASource->mute);
    EXPECT_TRUE(Button("MusicButton/MusicOff").IsActive());

    Click(engine, Button("SoundButton"));
    EXPECT_FALSE(ZvMusicSave::SoundIsOn);
    EXPECT_TRUE(Button("SoundButton/SoundOff").IsActive());
    Click(engine, Button("ExitButton"));
    EXPECT_FALSE(menu.isPaused);
    EXPECT_TRUE(engine::Audio::Paused()) << "sound is off";

    // The next round's music starts muted.
    OpenArena();
    EXPECT_TRUE(Menu().musicASource->mute);
}

// The comfort switch is stored at once and its marker follows the stored value, also on the next
// opening of the page in a new round.
TEST_F(PauseMenu, ReduceFlashingSwitchIsStoredAndShown) {
    OpenArena();
    Click(engine, Button("PauseButton"));
    EXPECT_TRUE(Button("CalmButton/CalmOff").IsActive()) << "off by default";
    Click(engine, Button("CalmButton"));
    EXPECT_EQ(engine::Preferences::GetInt(ComfortSettings::kReduceFlashingKey, -1), 1);
    EXPECT_TRUE(ComfortSettings::ReduceFlashingAndShake());
    EXPECT_FALSE(Button("CalmButton/CalmOff").IsActive());
    Click(engine, Button("ExitButton"));

    OpenArena();
    Click(engine, Button("PauseButton"));
    EXPECT_FALSE(Button("CalmButton/CalmOff").IsActive());
    Click(engine, Button("CalmButton"));
    EXPECT_EQ(engine::Preferences::GetInt(ComfortSettings::kReduceFlashingKey, -1), 0);
    EXPECT_TRUE(Button("CalmButton/CalmOff").IsActive());
}
