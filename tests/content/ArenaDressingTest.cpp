// The arena background: the player's choice, stepped with wrap-around and kept under "BGint";
// the tilt with the device; and the arenas as built, down to the bomb's shake and fringe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "content/Content.h"
#include "content/procedural/Textures.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scenes.h"
#include "shell/PointerGate.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UILayout.h"
#include "game/DestroyBombOrPowerUp.h"
#include "game/GameVariables.h"
#include "shell/BGAccelerometer.h"
#include "shell/ChromaticAberration.h"
#include "shell/SelectDojoBackground.h"
#include "shell/SimpleCameraShake.h"
#include "shell/UIDojoSelector.h"
#include "tests/support/RoundWorld.h"
#include "tests/support/UITap.h"
#include "ui/UIHandler.h"

using engine::Vector3;

namespace {

constexpr const char* kKey = "BGint";

void Store(int index) {
    engine::Preferences::SetInt(kKey, index);
    GameVariables::Reload();
}

/// A background with three textures and a selector, in the engine's first, unlisted scene.
struct Backgrounds : ::testing::Test {
    engine::Engine engine;
    roundtest::TempPrefs prefs;
    std::vector<engine::TexturePtr> textures{std::make_shared<engine::Texture>(), std::make_shared<engine::Texture>(),
                                             std::make_shared<engine::Texture>()};
    engine::MaterialPtr material = std::make_shared<engine::Material>("Unlit");

    /// The background and its selector, past their first frame.
    UIDojoSelector& Build(engine::Scene& scene) {
        auto& plane = scene.CreateObject("ArenaPlane");
        plane.Add<engine::MeshRenderer>().material = material;
        plane.Add<SelectDojoBackground>().bgToUse = textures;
        auto& selector = scene.CreateObject("Selector").Add<UIDojoSelector>();
        engine.Frame();
        return selector;
    }
    /// Which of the textures the background shows; -1 for none of them.
    int Shown() const {
        for (size_t i = 0; i < textures.size(); ++i)
            if (material->MainTex() == textures[i]) return static_cast<int>(i);
        return -1;
    }
};

struct Step {
    int stored;
    int by;  // +1 next, -1 previous
    int firstShown;
    int after;
};

class BackgroundSteps : public Backgrounds, public ::testing::WithParamInterface<Step> {};

}  // namespace

// An arena opens on the stored background; each step stores the new index, wrapping at both
// ends. A stored index outside the list (the list has shrunk, the store was edited) wraps into it.
TEST_P(BackgroundSteps, OpensOnTheStoredChoiceAndStepsWithWrapAround) {
    const Step c = GetParam();
    Store(c.stored);
    UIDojoSelector& selector = Build(engine.activeScene());
    EXPECT_EQ(Shown(), c.firstShown);
    if (c.by > 0)
        selector.RunChangeNext();
    else
        selector.RunChangePrevious();
    EXPECT_EQ(engine::Preferences::GetInt(kKey, -99), c.after);
    EXPECT_EQ(GameVariables::dojoBGNum, c.after);
    EXPECT_EQ(Shown(), c.after);
    GameVariables::Reload();
    EXPECT_EQ(GameVariables::dojoBGNum, c.after) << "the choice is read back at the next start";
}

INSTANTIATE_TEST_SUITE_P(Wrap, BackgroundSteps,
                         ::testing::Values(Step{2, +1, 2, 0}, Step{0, -1, 0, 2}, Step{1, +1, 1, 2}, Step{1, -1, 1, 0},
                                           Step{7, +1, 1, 2}, Step{-1, -1, 2, 1}));

TEST_F(Backgrounds, TheFirstSceneOfTheBuildListHasNoChoice) {
    engine::Scenes::AddToBuildList("First", [](engine::Scene&) {});
    engine::Scenes::AddToBuildList("Second", [](engine::Scene&) {});
    for (const int index : {0, 1}) {
        engine::Scenes::LoadScene(index);
        engine.Frame();
        ASSERT_EQ(engine.activeScene().buildIndex(), index);
        Store(0);
        Build(engine.activeScene()).RunChangeNext();
        EXPECT_EQ(engine::Preferences::GetInt(kKey), index == 0 ? 0 : 1) << "scene " << index;
        EXPECT_EQ(Shown(), index == 0 ? 0 : 1) << "scene " << index;
    }
}

TEST_F(Backgrounds, ASelectorWithoutABackgroundIgnoresTheClick) {
    Store(1);
    auto& selector = engine::CreateObject("Selector").Add<UIDojoSelector>();
    engine.Frame();
    selector.RunChangeNext();
    selector.RunChangePrevious();
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 1);
}

namespace {

struct Tilt {
    Vector3 acceleration;
    float x, y;  // where the background comes to rest, degrees
};

class BackgroundTilt : public ::testing::TestWithParam<Tilt> {};

}  // namespace

// Rest angles (10, -5) and a full tilt of (8, 6): the y acceleration leans it about x, the x
// acceleration about y, each clamped to 1 g; it moves a quarter of a 90-degree-per-second step,
// so at most 22.5 degrees per second.
TEST_P(BackgroundTilt, LeansTowardsTheDeviceTiltAtAQuarterStep) {
    const Tilt c = GetParam();
    engine::Engine engine;
    BGAccelerometer* tilt = nullptr;
    {
        engine::Engine::ConstructionScope scope(engine);
        auto& plane = engine::CreateObject("ArenaPlane");
        plane.transform().SetLocalEulerAngles({10, -5, 0});
        tilt = &plane.Add<BGAccelerometer>();
        tilt->m_maxDeltaRot = {8, 6, 0};
    }
    engine::Transform& t = tilt->transform();
    engine.inputDevice().SetAcceleration(c.acceleration);
    auto angles = [&] {
        const Vector3 e = t.LocalEulerAngles();
        return engine::Vector2(e.x > 180 ? e.x - 360 : e.x, e.y > 180 ? e.y - 360 : e.y);
    };
    const engine::Vector2 target(c.x, c.y);
    engine::Vector2 before = angles();
    float fastest = 0;
    for (int frame = 0; frame < 600; ++frame) {
        engine.Frame();
        const engine::Vector2 now = angles();
        fastest = std::max({fastest, std::fabs(now.x - before.x), std::fabs(now.y - before.y)});
        before = now;
    }
    EXPECT_NEAR(before.x, target.x, 0.01f);
    EXPECT_NEAR(before.y, target.y, 0.01f);
    EXPECT_NEAR(t.LocalEulerAngles().z, 0, 1e-3f);
    const float far = std::max(std::fabs(target.x - 10), std::fabs(target.y + 5));
    EXPECT_LE(fastest, 22.5f / 60 + 1e-4f);
    if (far > 2) {
        EXPECT_NEAR(fastest, 22.5f / 60, 1e-3f) << "far from its goal it moves at the limit";
    }
}

INSTANTIATE_TEST_SUITE_P(Device, BackgroundTilt,
                         ::testing::Values(Tilt{{0, 0, -1}, 10, -5}, Tilt{{1, 0, 0}, 10, 1}, Tilt{{0, 1, 0}, 18, -5},
                                           Tilt{{-3, 2, 0}, 18, -11}, Tilt{{0.5f, -0.5f, 0}, 6, -2}));

namespace {

// The game's own scenes, with the page handler the game loader would have made.
struct ArenaScenes : ::testing::Test {
    engine::Engine engine;
    roundtest::TempPrefs prefs;

    ArenaScenes() {
        engine::Random::Seed(5);
        content::RegisterContent();
        if (!engine::FindFirst<UIHandler>(true)) {
            auto& pages = engine::CreateObject("Pages");
            engine::CreateObject("UIHud", &pages.transform()).Add<UIHud>();
            engine::CreateObject("UIPause", &pages.transform()).Add<UIPause>();
            pages.Add<UIHandler>();
        }
    }
    void Load(Scene scene) {
        engine::Scenes::LoadScene(std::string(ToString(scene)));
        engine.Frame();
        engine.Frame();
        // Taps reach the pages only once the scene shows through the overlay.
        for (int i = 0; i < 120 && !PointerGate::SceneVisible(); ++i) engine.Frame();
    }
    static engine::SceneObject& Background() {
        SelectDojoBackground* choice = SelectDojoBackground::instance.Get();
        if (!choice) throw std::runtime_error("no background in the scene");
        return choice->sceneObject();
    }
    static const engine::Texture& Shown() { return *Background().Get<engine::MeshRenderer>()->material->MainTex(); }
    /// Presses and releases the mouse over a UI element, as a player's tap does.
    void Tap(const engine::SceneObject& target) { testsupport::Tap(engine, target); }
};

}  // namespace

// Chosen in the menu, shown in the round, painted and tilting wherever it is.
TEST_F(ArenaScenes, TheBackgroundChosenInTheMenuDressesEveryArena) {
    Load(Scene::MainMenuScene);
    EXPECT_EQ(Shown().name, "bg_wood");
    EXPECT_NE(Background().Get<BGAccelerometer>(), nullptr);
    engine::SceneObject* next = nullptr;
    for (const auto& o : engine.objects())
        if (o->name() == "NextBackground") next = o.get();
    ASSERT_NE(next, nullptr);
    Tap(*next);
    Tap(*next);
    EXPECT_EQ(engine::Preferences::GetInt(kKey), 2);
    EXPECT_EQ(Shown().name, "bg_bamboo");
    EXPECT_FALSE(Shown().rgba.empty()) << "painted before it is drawn";

    for (const Scene round : {Scene::ClassicModeScene, Scene::ArcadeModeScene, Scene::RelaxModeScene}) {
        Load(round);
        EXPECT_EQ(Shown().name, "bg_bamboo") << ToString(round);
        EXPECT_FALSE(Shown().rgba.empty());
        EXPECT_NE(Background().Get<BGAccelerometer>(), nullptr);
        // Behind everything that flies: pieces leave at up to 35 units a second away from the camera.
        EXPECT_GE(Background().transform().Position().z, 60.0f);
    }
}

// Start-up makes a round's sounds, meshes and background on other threads before the engine
// loads the scene; the scene then shows what it would have made itself.
TEST_F(ArenaScenes, ARoundWhoseAssetsWereMadeAheadShowsTheStoredBackground) {
    Store(1);
    std::thread([] { content::PregenerateStartAssets(ToString(Scene::ArcadeModeScene)); }).join();
    Load(Scene::ArcadeModeScene);
    EXPECT_EQ(Shown().name, "bg_stone");
    EXPECT_EQ(Shown().rgba, content::procedural::MakeBackground(content::procedural::BackgroundKind::DarkStone).rgba);
    std::vector<ObjectPoolScript*> pools;
    engine::FindByTag(Tags::OtherPools)->GetAllInChildren(pools, true);
    EXPECT_EQ(pools.size(), static_cast<size_t>(kObjectTypeCount));
}

TEST_F(ArenaScenes, ABombInTheRoundShakesAndFringesTheMainCamera) {
    Load(Scene::ArcadeModeScene);
    engine::Camera* camera = engine::Camera::Primary();
    ASSERT_NE(camera, nullptr);
    const ChromaticAberration* fringe = camera->Get<ChromaticAberration>();
    ASSERT_NE(fringe, nullptr);
    const Vector3 rest = camera->transform().Position();
    // From its pool, as the launchers take it: pooled bombs were made with the scene.
    std::vector<ObjectPoolScript*> pools;
    engine::FindByTag(Tags::OtherPools)->GetAllInChildren(pools, true);
    ASSERT_EQ(pools.size(), static_cast<size_t>(kObjectTypeCount));
    engine::SceneObject* bomb = pools[static_cast<size_t>(ObjectType::MinusTenBomb)]->GetPooledObject();
    ASSERT_NE(bomb, nullptr);
    bomb->transform().SetPosition({0, 5, 0});
    bomb->SetActive(true);
    engine.Frame();
    bomb->Get<DestroyBombOrPowerUp>()->ActivateDestructionPerObjecType();
    engine.RunFrames(10);
    EXPECT_NE(camera->transform().Position(), rest) << "the camera shakes";
    EXPECT_GT(fringe->ChromaticAberation, 0) << "the fringe swells";
    engine.RunSeconds(1);
    EXPECT_EQ(camera->transform().Position(), rest) << "and comes back";
    EXPECT_EQ(fringe->ChromaticAberation, 0);
}
