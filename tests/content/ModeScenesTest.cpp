/*
 * Loads the playable mode scenes headless, with the registered content, and plays them to check
 * their wiring, throws, round length and on-screen effects. The fixture owns the engine and its
 * Load seeds the random numbers, builds the page objects, loads a scene and runs one frame; after
 * that the tests reach the round and the launchers through their global instances. Time moves only
 * when a test runs frames, so each check follows a chosen number of frames or seconds. Tests on
 * EachModeScene run once for each mode, while the others load Arcade or only register the content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "content/Content.h"
#include "content/scenes/ModeScenes.h"
#include "content/scenes/SceneParts.h"
#include "content/templates/GameplayTemplates.h"
#include "engine/Scenes.h"
#include "engine/Time.h"
#include "engine/render/Renderers.h"
#include "engine/Backend.h"
#include "engine/ui/UI.h"
#include "game/BannerWords.h"
#include "game/GameVariables.h"
#include "game/ScorePopups.h"
#include "game/CountdownTimer.h"
#include "game/FreezeEffect.h"
#include "game/FrenzyEffect.h"
#include "game/TwoTimesScoreEffect.h"
#include "shell/UIHud.h"
#include "tests/support/RoundWorld.h"

using namespace roundtest;

// Found by argument lookup for the enumeration, which lives in the global namespace.
static std::ostream& operator<<(std::ostream& os, Scene s) { return os << ToString(s); }

namespace {

const Scene kModeScenes[] = {Scene::ClassicModeScene, Scene::ArcadeModeScene, Scene::RelaxModeScene};

// A scene that is neither Classic nor Arcade counts as Relax, so a new mode scene needs its own
// branch here.
GameModes ModeOf(Scene scene) {
    return scene == Scene::ClassicModeScene ? GameModes::Classic
           : scene == Scene::ArcadeModeScene ? GameModes::Arcade
                                             : GameModes::Relax;
}

// Members are destroyed in reverse order, so the log capture and the preferences go before the
// engine. The capture starts with the fixture and therefore also covers loading.
struct ModeScene : ::testing::Test {
    engine::Engine engine;
    TempPrefs prefs;
    std::optional<LogCapture> errors{std::in_place};

    void Load(Scene scene) {
        // A fixed seed, set before content and scene use any random numbers, makes the throws
        // repeat from run to run.
        engine::Random::Seed(3);
        content::RegisterContent();
        // The page handler comes from the game loader and outlives the scenes.
        auto& pages = engine::CreateObject("Pages");
        engine::CreateObject("UIHud", &pages.transform()).Add<UIHud>();
        engine::CreateObject("UIPause", &pages.transform()).Add<UIPause>();
        // Added last, when both pages already hang below the object.
        pages.Add<UIHandler>();
        engine::Scenes::LoadScene(std::string(ToString(scene)));
        engine.Frame();
    }
    // Dereferences the global instance without a check, so it may be called only after Load has
    // brought up a mode scene.
    GameController& Round() const { return *GameController::GameControllerInstance; }
    // The holder must exist in the loaded scene, since the result of the tag search is used
    // unchecked. The pools come back in the order the holder lists its children, which the check
    // of the other pools relies on.
    std::vector<ObjectPoolScript*> Pools(std::string_view holderTag) const {
        std::vector<ObjectPoolScript*> pools;
        engine::FindByTag(holderTag)->GetAllInChildren(pools, true);
        return pools;
    }
    // Viewport coordinates run from 0 to 1, so (0, 0) and (1, 1) give opposite corners of the
    // visible area, measured at the arena's distance from the camera.
    engine::Vector3 ViewCorner(float vx, float vy) const {
        return engine::Camera::Primary()->ViewportToWorld({vx, vy, content::kArenaCameraDistance});
    }
};

struct EachModeScene : ModeScene, ::testing::WithParamInterface<Scene> {};

}  // namespace

TEST_F(ModeScene, BuildListFollowsTheSceneEnumeration) {
    content::RegisterContent();
    // The game's scenes first, at their enumeration values; the framework showcase after them.
    ASSERT_EQ(engine::Scenes::BuildListSize(), kSceneCount + 1);
    // Build indices start at 0, so the index after the last game scene equals kSceneCount.
    EXPECT_EQ(engine::Scenes::NameOfBuildIndex(kSceneCount), "FrameworkShowcase");
    for (int i = 0; i < kSceneCount; ++i) {
        const Scene scene = static_cast<Scene>(i);
        EXPECT_EQ(engine::Scenes::NameOfBuildIndex(i), ToString(scene));
        EXPECT_EQ(SceneFromName(ToString(scene)), scene);
    }
    // Only a full name matches; "ClassicMode" lacks the "Scene" at the end of the real one.
    EXPECT_EQ(SceneFromName("ClassicMode"), std::nullopt);
    EXPECT_EQ(ToString(static_cast<Scene>(6)), "");
}

TEST_P(EachModeScene, HoldsWhatTheRoundLooksUp) {
    const Scene scene = GetParam();
    Load(scene);
    GameController& round = Round();
    EXPECT_EQ(round.gameModes, ModeOf(scene));
    EXPECT_EQ(round.blueXClassicMode.size(), 3u);
    EXPECT_EQ(round.redXClassicMode.size(), 3u);
    EXPECT_TRUE(round.slicerGO && round.gameOverPanel && round.classicText && round.relaxHighestText);

    LauncherController& launcher = *LauncherController::LaunchControllerInstance;
    EXPECT_EQ(launcher.bottomLaunchersScriptReference.size(), content::Arena().bottomLaunchers.size());
    EXPECT_EQ(launcher.sideLaunchersScriptReference.size(), content::Arena().sideLaunchers.size());
    EXPECT_TRUE(launcher.freezeEffectReference && launcher.frenzyEffectReference && launcher.twoTimesScoreEffectReference);
    // Compares the objects, not their values: the launcher and the round must share one clock, or
    // they could disagree about the time left.
    EXPECT_EQ(launcher.timer.Get(), round.roundTimer.Get());

    const auto fruitPools = Pools(Tags::FruitPools);
    EXPECT_GE(fruitPools.size(), 6u);
    for (auto* pool : fruitPools) {
        ASSERT_NE(pool->pooledObject, nullptr);
        // A pool is filled at load to the larger of the arena's size and the mode's own figure;
        // settings of 4 and 6, say, would give 6.
        EXPECT_EQ(pool->pooledObjects.size(),
                  static_cast<size_t>(std::max(content::Arena().fruitPoolSize, content::ModeValues(ModeOf(scene)).warmFruit)));
    }
    const auto otherPools = Pools(Tags::OtherPools);
    ASSERT_EQ(otherPools.size(), static_cast<size_t>(kObjectTypeCount));
    for (int kind = 0; kind < kObjectTypeCount; ++kind) {
        // The pool at index n must hold the template of the object type with value n, so the order
        // of the pools in the scene is part of the contract.
        ASSERT_NE(otherPools[static_cast<size_t>(kind)]->pooledObject, nullptr);
        EXPECT_EQ(otherPools[static_cast<size_t>(kind)]->pooledObject->name, content::OtherTemplateName(static_cast<ObjectType>(kind)));
    }

    for (std::string_view tag : {Tags::cameraTag, Tags::comboCanvasTag, Tags::comboNumTag, Tags::comboTextLocations,
                                 Tags::freezeEffectGameObjectTag, Tags::frenzyEffectGameObjectTag,
                                 Tags::twoTimesScoreEffectGameObjectTag, Tags::PineappleTweenIcon, Tags::GameSfxAudio})
        EXPECT_NE(engine::FindByTag(tag), nullptr) << tag;
    EXPECT_NE(engine::FindFirst<DojoBoundaryController>(), nullptr);
    EXPECT_NE(SettingsAndPauseMenu::instance.Get(), nullptr);
    EXPECT_TRUE(errors->lines.empty()) << errors->lines.front();
}

// The round start shows the running mode's hint only, and it goes with the start word.
TEST_P(EachModeScene, ShowsItsOwnHintAtTheStart) {
    const Scene scene = GetParam();
    Load(scene);
    engine.Frame();
    const char* own = scene == Scene::ClassicModeScene ? "ClassicHint" : scene == Scene::ArcadeModeScene ? "ArcadeHint" : "RelaxHint";
    for (const char* name : {"ClassicHint", "ArcadeHint", "RelaxHint"}) {
        engine::SceneObject* hint = nullptr;
        // Goes through all objects by name, and all three hints must be present: the wrong ones
        // are there with their text disabled, not left out.
        for (const auto& o : engine::Engine::Current().objects())
            if (o->name() == name) hint = o.get();
        ASSERT_NE(hint, nullptr) << name;
        EXPECT_EQ(hint->Get<engine::ui::Text>()->enabled(), std::string_view(name) == own) << name;
    }
    // Runs through the lead-in and three seconds of play, by which time the start word and the
    // hint should have gone.
    engine.RunSeconds(GameController::kLeadInSeconds + 3);
    for (const auto& o : engine::Engine::Current().objects()) {
        if (o->name() == own) {
            // The hint may stay in the scene as long as it has shrunk to nearly nothing.
            EXPECT_LT(o->transform().WorldScale().x, 0.01f) << "still shown in the round";
        }
    }
}

// The scene name becomes the end of each test's name, as in
// HoldsWhatTheRoundLooksUp/ArcadeModeScene. gtest wants these names unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, EachModeScene, ::testing::ValuesIn(kModeScenes),
                         [](const auto& info) { return std::string(ToString(info.param)); });

// Every throw must rise into the upper half of the view and fall back out of it.
TEST_F(ModeScene, ThrowsPeakInTheUpperHalfOfTheViewAndComeBack) {
    Load(Scene::ArcadeModeScene);
    // The view is taken at the fruit's depth, so the heights and sides below compare directly with
    // fruit positions.
    const engine::Vector3 low = ViewCorner(0, 0), high = ViewCorner(1, 1);
    const float margin = content::kFruitRadius;
    auto& launcher = *LauncherController::LaunchControllerInstance;
    Round().gameIsRunning = false;  // only the throws of this test fly

    // The apex starts far below any real height, so the first sampled position replaces it. The x
    // kept with it is the one at the highest point.
    struct Flight {
        float apexY = -1e9f, apexX = 0;
        bool done = false;
    };
    for (bool side : {false, true}) {
        SCOPED_TRACE(side ? "side launchers" : "bottom launchers");
        auto& launchers = side ? launcher.sideLaunchersScriptReference : launcher.bottomLaunchersScriptReference;
        std::map<engine::SceneObject*, Flight> flights;
        for (int round = 0; round < 6; ++round)
            for (auto& l : launchers) {
                // No frame runs between the throws, so no fruit can return to its pool and be
                // thrown twice. Each throw must therefore switch on another object, found by
                // scanning the pools for active fruit not yet listed.
                l->LoadAndFireRandomFruit();
                for (auto* pool : Pools(Tags::FruitPools))
                    for (const auto& fruit : pool->pooledObjects)
                        if (fruit->IsActive() && !flights.count(fruit.Get())) flights[fruit.Get()] = {};
            }
        // Six rounds of, say, five launchers must give 30 flights; fewer would mean that a throw
        // produced nothing.
        ASSERT_EQ(flights.size(), 6 * launchers.size());
        // At 60 frames a second this gives every fruit four seconds to rise, fall and be taken
        // back.
        for (int frame = 0; frame < 4 * 60; ++frame) {
            engine.Frame();
            for (auto& [fruit, f] : flights) {
                if (f.done) continue;
                if (!fruit->IsActive()) {
                    // An inactive fruit has returned to its pool; marking it done keeps a later
                    // position from changing its recorded apex.
                    f.done = true;
                    continue;
                }
                const engine::Vector3 p = fruit->transform().Position();
                if (p.y > f.apexY) f = {p.y, p.x, false};
            }
        }
        for (const auto& [fruit, f] : flights) {
            EXPECT_TRUE(f.done) << "taken back by the boundary";
            EXPECT_GE(f.apexY, (low.y + high.y) / 2) << "upper half";
            // The position is the fruit's centre, so one radius of margin keeps the whole fruit in
            // view. With a view from -5 to 5 and a radius of 1, the apex has to lie between 0 and
            // 4.
            EXPECT_LE(f.apexY, high.y - margin) << "below the top edge";
            EXPECT_GT(f.apexX, low.x + margin);
            EXPECT_LT(f.apexX, high.x - margin);
        }
    }
}

// A whole round through the real scene with nobody slicing: Classic ends with the third
// fallen fruit, the timed modes by the clock; afterwards the game-over menu comes up.
TEST_P(EachModeScene, ARoundRunsToItsEndUnattended) {
    const Scene scene = GetParam();
    Load(scene);
    GameController& round = Round();
    // Remembers each pooled fruit's state in the previous frame. Pools reuse their objects, so
    // launches are counted as changes from inactive to active; a fruit seen for the first time
    // starts as inactive.
    std::map<const engine::SceneObject*, bool> wasActive;
    int launched = 0, mostInFlight = 0;
    while (round.gameIsRunning) {
        engine.Frame();
        int inFlight = 0;
        for (auto* pool : Pools(Tags::FruitPools))
            for (const auto& fruit : pool->pooledObjects) {
                const bool active = fruit->IsActive();
                if (active && !wasActive[fruit.Get()]) ++launched;
                wasActive[fruit.Get()] = active;
                inFlight += active;
            }
        mostInFlight = std::max(mostInFlight, inFlight);
        // Ends the test if the round does not finish, since the loop has no other limit.
        ASSERT_LT(engine::Time::GameSeconds(), 120.0f);
    }
    const float end = engine::Time::GameSeconds();
    if (scene == Scene::ClassicModeScene) {
        EXPECT_EQ(GameVariables::FruitMissed, 3);
        EXPECT_LT(end, 20.0f);
    } else {
        // The timed modes are measured from the start of game time, so the lead-in is added to the
        // round length.
        const float length = scene == Scene::ArcadeModeScene ? GameController::kArcadeRoundSeconds : GameController::kRelaxRoundSeconds;
        EXPECT_NEAR(end, GameController::kLeadInSeconds + length, 0.1f);
        // Sets a minimum rate: a 60-second Arcade round would need at least 90 launches, a Relax
        // round of that length 60.
        EXPECT_GE(static_cast<float>(launched), length * (scene == Scene::ArcadeModeScene ? 1.5f : 1.0f)) << "busy";
        EXPECT_LE(mostInFlight, 16) << "fair";
    }
    // The menu appears only after the mode's own delay, and the extra tenth of a second leaves
    // room for frame steps.
    engine.RunSeconds(content::ModeValues(ModeOf(scene)).waitForMenuAtEnd + 0.1);
    EXPECT_TRUE(SettingsAndPauseMenu::instance->onlyMenuIsUp);
    EXPECT_TRUE(errors->lines.empty()) << errors->lines.front();
}

// The Arcade frenzy flashes for about four seconds, with the calm switch too (fewer, slower
// steps, not a longer strobe).
TEST_F(ModeScene, ArcadeFrenzyCycleLastsAboutFourSeconds) {
    Load(Scene::ArcadeModeScene);
    // Waits until the round is running before the effect is started by hand.
    engine.RunSeconds(GameController::kLeadInSeconds + 0.5);
    FrenzyEffect& frenzy = *engine::FindFirst<FrenzyEffect>();
    for (const bool calm : {false, true}) {
        SCOPED_TRACE(calm ? "calm" : "normal");
        // Written before StartEffect, so the whole cycle runs under the chosen setting.
        engine::Preferences::SetInt("reduceFlashingAndShake", calm ? 1 : 0);
        frenzy.StartEffect();
        const double start = engine::Time::GameSeconds();
        engine.Frame();
        // A negative value means that the rest colour has not come back yet; it also keeps the
        // loop going, for at most 1200 frames.
        double restAt = -1;
        bool flashed = false;
        for (int f = 0; f < 60 * 20 && restAt < 0; ++f) {
            engine.Frame();
            const bool atRest = frenzy.changingColorSprite->color == frenzy.startAndEndColor;
            // The sprite may still have its rest colour in the first frames, so rest counts only
            // after another colour has been seen. The comparison is exact, so the effect must end
            // on the very colour it started from.
            if (flashed && atRest) restAt = engine::Time::GameSeconds();
            flashed = flashed || !atRest;
        }
        ASSERT_GT(restAt, 0) << "the tint never came back to rest";
        EXPECT_GT(restAt - start, 3.0);
        EXPECT_LT(restAt - start, 5.5);
    }
}

// Freeze, frenzy and double score each write their word in the game's font on the HUD while
// their band shows, sized to the view, so a narrow portrait does not crop it.
TEST_F(ModeScene, PowerUpWordsShowWithTheirBandAndFitTheView) {
    Load(Scene::ArcadeModeScene);
    // The cast holds only while the engine runs on the headless backend, whose screen size a test
    // can set.
    auto& screen = static_cast<engine::HeadlessBackend&>(engine.backend());
    // Finds a banner by its text, because each power-up has its own BannerWords object; no match
    // gives null.
    auto wordOf = [](const char* words) -> const engine::ui::Text* {
        for (const BannerWords* b : engine::FindAll<BannerWords>())
            if (b->word && b->word->text == words) return b->word.Get();
        return nullptr;
    };
    struct Case {
        const char* words;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"FREEZE!", [] { engine::FindFirst<FreezeEffect>()->StartEffect(); }},
        {"FRENZY!", [] { engine::FindFirst<FrenzyEffect>()->StartEffect(); }},
        {"DOUBLE SCORE!", [] { engine::FindFirst<TwoTimesScoreEffect>()->StartEffect(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // The case before this one left the screen in portrait, so each starts again from
        // landscape.
        screen.SetScreenSize(1280, 720);
        engine.Frame();
        const engine::ui::Text* word = wordOf(c.words);
        ASSERT_NE(word, nullptr);
        EXPECT_LT(word->color.a, 0.01f) << "shows before its power-up";
        c.start();
        engine.RunSeconds(0.6);
        EXPECT_GT(word->color.a, 0.9f);
        const int wide = word->fontSize;
        // The screen narrows while the word is showing, so the size must follow the view during
        // the effect and not only at its start.
        screen.SetScreenSize(540, 1260);
        engine.Frame();
        const auto* canvas = word->transform().parent()->sceneObject().Get<engine::ui::Canvas>();
        ASSERT_NE(canvas, nullptr);
        // Estimates the width by taking each letter as 0.7 of the font size: the 13 characters of
        // "DOUBLE SCORE!" at size 100 need 910 canvas units. The byte count equals the letter
        // count because the words are plain ASCII.
        EXPECT_LE(0.7f * static_cast<float>(word->fontSize * word->text.size()), canvas->Size().x) << "cropped";
        EXPECT_LE(word->fontSize, wide);
        // Long enough for the effect to run out, which also leaves the screen clear for the next
        // word.
        engine.RunSeconds(6);
        EXPECT_LT(word->color.a, 0.01f) << "stays up";
    }
}

// The round clock stays readable through a freeze, at every screen shape.
TEST_F(ModeScene, ClockShowsThroughAFreeze) {
    Load(Scene::ArcadeModeScene);
    auto& screen = static_cast<engine::HeadlessBackend&>(engine.backend());
    engine.RunSeconds(GameController::kLeadInSeconds + 1);
    const CountdownTimer& timer = *engine::FindFirst<CountdownTimer>();
    const engine::ui::Text& clock = *timer.uiText;
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        screen.SetScreenSize(w, h);
        engine::FindFirst<FreezeEffect>()->StartEffect();
        for (int f = 0; f < 120; ++f) {
            engine.Frame();
            // Checked on each of the 120 frames, because a clock that blinks out for a single
            // frame would be missed by a check at the end.
            ASSERT_TRUE(clock.IsLive() && !clock.text.empty() && clock.color.a > 0.5f) << "frame " << f << " '" << clock.text << "'";
        }
        // Lets this freeze pass before the next screen shape starts another.
        engine.RunSeconds(6);
    }
}

// Each change of the running score floats up as "+1", "+2" or "−10" and fades; the reset at a
// round's start shows nothing.
TEST_F(ModeScene, ScoreChangesFloatUpAndFade) {
    // Set before Load, so the reset to zero at the round's start is a real change of -40 that must
    // not float up.
    GameVariables::ArcadeModeScore = 40;  // left over from a previous round
    Load(Scene::ArcadeModeScene);
    const ScorePopups& popups = *engine::FindFirst<ScorePopups>();
    // Collects only the texts that are clearly visible; faded ones stay in the list with a low
    // alpha.
    auto shown = [&] {
        std::vector<std::string> out;
        for (const auto& t : popups.texts)
            if (t->color.a > 0.5f) out.push_back(t->text);
        return out;
    };
    engine.RunSeconds(GameController::kLeadInSeconds + 0.5);
    ASSERT_TRUE(Round().gameIsRunning);
    EXPECT_TRUE(shown().empty()) << shown().front();
    // The expected minus is the Unicode sign U+2212, not the ASCII hyphen, so the popup must write
    // the same character.
    const struct {
        int change;
        const char* text;
    } steps[] = {{1, "+1"}, {2, "+2"}, {-10, "\u221210"}};
    // Gives the score room for the -10 step: it goes 20, 21, 23, 13. The second that follows lets
    // the popup of this jump fade before the first step.
    GameVariables::ArcadeModeScore = 20;
    engine.Frame();
    engine.RunSeconds(1);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        GameVariables::ArcadeModeScore += step.change;
        engine.Frame();
        engine.Frame();
        // Exactly one text may be visible, so a popup left over from the step before also fails
        // here.
        EXPECT_EQ(shown(), std::vector<std::string>{step.text});
        engine.RunSeconds(1);
        EXPECT_TRUE(shown().empty());
    }
}

// Power-up bananas carry an additive halo; bombs and fruit do not.
TEST_F(ModeScene, PowerUpBananasGlow) {
    // Loads no scene; the templates can be instantiated as soon as the content is registered.
    content::RegisterContent();
    for (const char* name : {"Banana/TwoTimesScore", "Banana/Frenzy", "Banana/Freeze", "Bomb/MinusTen", "Fruit/Apple"}) {
        SCOPED_TRACE(name);
        engine::SceneObject& o = engine::Instantiate(*engine::Templates::Find(name), {0, 0, 0});
        const engine::Transform* glow = o.transform().FindChild("Glow");
        const bool banana = std::string_view(name).starts_with("Banana/");
        // Works both ways: a banana without a halo fails, and so does a bomb or a fruit that has
        // one.
        ASSERT_EQ(glow != nullptr, banana);
        if (!glow) continue;
        const auto* halo = glow->sceneObject().Get<engine::Sprite>();
        ASSERT_NE(halo, nullptr);
        EXPECT_TRUE(halo->additive);
        EXPECT_GT(halo->color.a, 0.3f);
        // The halo's z must be greater than the banana's, which puts it behind, so the glow does
        // not cover the fruit.
        EXPECT_GT(glow->Position().z, o.transform().Position().z) << "in front of the banana";
    }
}
