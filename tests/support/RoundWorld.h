#pragma once
// A small mode scene for the round tests: the mode scenes' own round object (clock, launch
// scheduler and controller; the launch schedule is the tests' own), two bottom and two side
// launchers, stand-in fruit, bomb and banana pools, the three power-up effects, the boundary,
// the HUD texts and markers, and a store file of its own.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "content/Layers.h"
#include "content/scenes/ModeScenes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"
#include "game/CountdownTimer.h"
#include "game/DojoBoundaryController.h"
#include "game/FreezeEffect.h"
#include "game/FrenzyEffect.h"
#include "game/FruitLauncher.h"
#include "game/GameController.h"
#include "game/GameVariables.h"
#include "game/LauncherController.h"
#include "game/ObjectPoolScript.h"
#include "game/Tags.h"
#include "game/TwoTimesScoreEffect.h"
#include "shell/SettingsAndPauseMenu.h"
#include "shell/UIHud.h"
#include "shell/UIPause.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestStore.h"
#include "ui/UIHandler.h"

namespace roundtest {


/// A store file per test, removed afterwards; GameVariables read from it afresh.
class TempPrefs : public testsupport::TestStore {
public:
    TempPrefs() : TestStore("pomvander-round-") {}
};

inline void RegisterStandIns() {
    // Makes one builder per tag. The tag is captured by value because the registered builder is
    // called long after this function has returned.
    auto thrown = [](std::string tag) {
        return [tag](engine::SceneObject& root) {
            root.SetTag(tag);
            root.SetLayer(content::Layers::kSliceable);
            root.Add<engine::RigidBody>();
            root.Add<engine::SphereCollider>().radius = 0.5f;
        };
    };
    engine::Templates::Register("Test/Apple", thrown(std::string(Tags::fruitTag)));
    engine::Templates::Register("Test/Pear", thrown(std::string(Tags::fruitTag)));
    // Every kind gets the same tag and body, so only the template name tells them apart.
    // BuildLaunchers forms the name in the same way, and the two must stay in step or its lookup
    // will not find the template.
    for (int kind = 0; kind < kObjectTypeCount; ++kind)
        engine::Templates::Register("Test/" + std::string(ToString(static_cast<ObjectType>(kind))),
                                    thrown(std::string(DojoBoundaryController::kBombOrPowerUpTag)));
}

// The pooled amount applies to each pool separately. Without launchers there are no pools either,
// so the launcher and pool lists stay empty and the active counts are zero.
struct RoundOptions {
    GameModes mode = GameModes::Classic;
    int pooledAmount = 4;
    bool withLaunchers = true;
};

/// Builds the scene in `engine`'s active scene; hooks run when the builder returns.
class RoundWorld {
public:
    static constexpr float kCameraDistance = 40;
    static constexpr float kFieldOfView = 25.4f;
    // Both colours are read from the content's own clock settings, so tests that compare against
    // them follow a change made there.
    static inline const engine::Color kStart = content::RoundClock().color;
    static inline const engine::Color kFlash = content::RoundClock().flashColor;

    engine::Camera* camera = nullptr;
    CountdownTimer* timer = nullptr;
    LauncherController* launcher = nullptr;
    GameController* controller = nullptr;
    DojoBoundaryController* boundary = nullptr;
    SettingsAndPauseMenu* menu = nullptr;
    UIHandler* pages = nullptr;
    engine::ui::Text* clockText = nullptr;
    std::array<engine::ui::Text*, 6> scoreTexts{};  // classic, arcade, relax, then the three bests
    std::vector<engine::SceneObject*> blue, red, missMarkers;
    engine::SceneObject* panel = nullptr;
    engine::SceneObject* slicer = nullptr;
    FreezeEffect* freeze = nullptr;
    FrenzyEffect* frenzy = nullptr;
    TwoTimesScoreEffect* twoTimes = nullptr;
    std::vector<FruitLauncher*> bottomLaunchers, sideLaunchers;
    // Entry i of otherPools belongs to the ObjectType with value i; ActiveOthers relies on that
    // order.
    std::vector<ObjectPoolScript*> fruitPools, otherPools;

    explicit RoundWorld(const RoundOptions& options = {}) {
        RegisterStandIns();
        // This flag is static and outlives a single world, so it is set here to give each test the
        // same start whatever the one before left behind.
        UIPause::m_paused = true;
        engine::Engine& e = engine::Engine::Current();
        // The scope is opened before the first component is added and closes when the constructor
        // ends, after the round is wired. Starting it later, or ending it early, would let hooks
        // run on a half-built scene.
        engine::Engine::ConstructionScope scope(e);
        engine::Scene& scene = e.activeScene();

        auto& cam = scene.CreateObject("Main Camera", std::string(Tags::cameraTag));
        // Launchers and boundary sit at z = 0, which puts the camera forty units in front of the
        // plane of play.
        cam.transform().SetPosition({0, 0, -kCameraDistance});
        camera = &cam.Add<engine::Camera>();
        camera->fieldOfView = kFieldOfView;

        // The handler's pages are its direct children.
        auto& pageHolder = scene.CreateObject("Pages");
        scene.CreateObject("UIHud", "", &pageHolder.transform()).Add<UIHud>();
        scene.CreateObject("UIPause", "", &pageHolder.transform()).Add<UIPause>();
        pages = &pageHolder.Add<UIHandler>();
        menu = &scene.CreateObject("SettingsAndPauseMenu").Add<SettingsAndPauseMenu>();

        auto& canvas = scene.CreateObject("HUD");
        canvas.Add<engine::ui::Canvas>();
        auto text = [&](const char* label) {
            auto& o = scene.CreateObject(label, "", &canvas.transform());
            o.Add<engine::ui::UIRect>();
            return &o.Add<engine::ui::Text>();
        };
        clockText = text("Clock");
        const char* labels[] = {"ClassicScore", "ArcadeScore", "RelaxScore", "ClassicBest", "ArcadeBest", "RelaxBest"};
        for (size_t i = 0; i < scoreTexts.size(); ++i) scoreTexts[i] = text(labels[i]);
        // Three of each, made in index order. The blue and red marks hang under the canvas, while
        // the miss markers are plain scene objects. All nine begin inactive, so one found active
        // later was switched on after this point.
        for (int i = 0; i < 3; ++i) {
            blue.push_back(&scene.CreateObject("Blue" + std::to_string(i), "", &canvas.transform()));
            red.push_back(&scene.CreateObject("Red" + std::to_string(i), "", &canvas.transform()));
            missMarkers.push_back(&scene.CreateObject("MissMarker" + std::to_string(i)));
            blue.back()->SetActive(false);
            red.back()->SetActive(false);
            missMarkers.back()->SetActive(false);
        }
        panel = &scene.CreateObject("GameOverPanel", "", &canvas.transform());
        slicer = &scene.CreateObject("Slicer");

        if (options.withLaunchers) BuildLaunchers(scene, options.pooledAmount);

        freeze = &scene.CreateObject("Freeze", std::string(Tags::freezeEffectGameObjectTag)).Add<FreezeEffect>();
        frenzy = &scene.CreateObject("Frenzy", std::string(Tags::frenzyEffectGameObjectTag)).Add<FrenzyEffect>();
        auto& twoTimesObject = scene.CreateObject("TwoTimes", std::string(Tags::twoTimesScoreEffectGameObjectTag));
        twoTimes = &twoTimesObject.Add<TwoTimesScoreEffect>();
        twoTimes->twoTimesScoreText = &scene.CreateObject("TwoTimesText", "", &canvas.transform());

        auto& floor = scene.CreateObject("Boundary");
        floor.SetLayer(content::Layers::kBoundary);
        floor.transform().SetPosition({0, -20, 0});
        auto& box = floor.Add<engine::BoxCollider>();
        // As a trigger the box reports what enters it without stopping the fall. Its centre at y =
        // -20 is nine units below the bottom launchers at y = -11, so throws start above it.
        box.trigger = true;
        box.size = {200, 10, 50};
        boundary = &floor.Add<DojoBoundaryController>();
        // The boundary refers to the same marker objects in the same order, so missMarkers[i] can
        // be checked against its entry i.
        for (auto* m : missMarkers) boundary->fruitMissedX.emplace_back(m);
        boundary->redXHeight = 72;

        // The six texts are split by position: 0 to 2 are the running scores and 3 to 5 the bests,
        // so the arcade best is scoreTexts[1 + 3], entry 4. Reordering the labels above would
        // silently swap what a test reads.
        const content::RoundHud hud{
            .clock = clockText,
            .scores = {scoreTexts[0], scoreTexts[1], scoreTexts[2]},
            .bests = {scoreTexts[3], scoreTexts[4], scoreTexts[5]},
            .blue = blue,
            .red = red,
            .panel = panel,
        };
        engine::SceneObject& round = content::AddRound(scene, Values(options.mode), hud, *slicer);
        // All three parts live on the one object that AddRound returns, so they are fetched from
        // it rather than searched for in the scene.
        timer = round.Get<CountdownTimer>();
        launcher = round.Get<LauncherController>();
        controller = round.Get<GameController>();
    }

    /// The mode scene's values, with a launch schedule of the tests' own: no salvo unless a
    /// test asks for one, and every kind of throw possible in every mode.
    static content::ModeSceneValues Values(GameModes mode) {
        // Starts from the real values of the mode and replaces only the fields below; anything not
        // named here keeps what the mode scene uses.
        content::ModeSceneValues values = content::ModeValues(mode);
        values.bottomLauncherSalvoAmount = 3;
        values.sideLauncherSalvoAmount = 3;
        // Waits are short, 0.05 to 0.1, while the gap between launches is 100, a thousand times
        // the longest wait.
        values.minWaitTime = 0.05f;
        values.maxWaitTime = 0.1f;
        values.timeBetweenLaunches = 100;
        values.maximumSimultaneousFruitLaunches = 8;
        values.resetFruitLauncherAmount = 2;
        values.BombSalvoAmount = 1;
        values.maxBombSalvoAmt = 4;
        values.powerUpSalvoAmount = 1;
        values.freezeBananaPowerUpCount = 1;
        values.frenzyBananaPowerUpCount = 1;
        values.twoTimesScoreBananaPowerUpCount = 1;
        return values;
    }

    /// A stand-in thrown object at a place, active, falling freely.
    engine::SceneObject& Drop(const std::string& templateName, const engine::Vector3& at) {
        // The object is instantiated directly and belongs to no pool, so ActiveFruit and
        // ActiveOthers do not count it. The name must be one registered beforehand, such as
        // "Test/Apple".
        const engine::Template* t = engine::Templates::Find(templateName);
        EXPECT_NE(t, nullptr) << templateName;
        engine::SceneObject& o = engine::Instantiate(*t, at);
        return o;
    }

    /// Active objects made by a pool.
    static int ActiveCount(const ObjectPoolScript& pool) {
        int n = 0;
        // Pool entries can be null, so each is tested before it is asked whether it is active.
        for (const auto& o : pool.pooledObjects)
            if (o && o->IsActive()) ++n;
        return n;
    }
    int ActiveFruit() const {
        int n = 0;
        for (auto* p : fruitPools) n += ActiveCount(*p);
        return n;
    }
    std::array<int, kObjectTypeCount> ActiveOthers() const {
        std::array<int, kObjectTypeCount> n{};
        // The array is indexed by ObjectType value. It cannot overrun as built, because
        // BuildLaunchers adds exactly one pool per kind; kinds without a pool stay at zero.
        for (size_t i = 0; i < otherPools.size(); ++i) n[i] = ActiveCount(*otherPools[i]);
        return n;
    }

private:
    void BuildLaunchers(engine::Scene& scene, int pooledAmount) {
        auto& fruitHolder = scene.CreateObject("FruitPools", std::string(Tags::FruitPools));
        // One pool per fruit under a shared tagged holder. With the default amount of 4 the two
        // pools are set to 4 each, 8 in all.
        for (const char* name : {"Test/Apple", "Test/Pear"}) {
            auto& pool = scene.CreateObject(name, "", &fruitHolder.transform()).Add<ObjectPoolScript>();
            pool.pooledObject = engine::Templates::Find(name);
            pool.pooledAmount = pooledAmount;
            fruitPools.push_back(&pool);
        }
        auto& otherHolder = scene.CreateObject("OtherPools", std::string(Tags::OtherPools));
        for (int kind = 0; kind < kObjectTypeCount; ++kind) {
            const std::string name = "Test/" + std::string(ToString(static_cast<ObjectType>(kind)));
            auto& pool = scene.CreateObject(name, "", &otherHolder.transform()).Add<ObjectPoolScript>();
            pool.pooledObject = engine::Templates::Find(name);
            pool.pooledAmount = pooledAmount;
            otherPools.push_back(&pool);
        }
        // The bottom pair stands mirrored about x = 0, and the narrow sideways range of ±0.1 is
        // centred on zero, so neither side is favoured.
        for (float x : {-5.0f, 5.0f}) {
            auto& o = scene.CreateObject("BottomLauncher", std::string(Tags::bottomFruitLaunchers));
            o.transform().SetPosition({x, -11, 0});
            auto& l = o.Add<FruitLauncher>();
            l.forceMin = 22;
            l.forceMax = 26;
            l.minXValue = -0.1f;
            l.maxXValue = 0.1f;
            bottomLaunchers.push_back(&l);
        }
        for (float x : {-18.0f, 18.0f}) {
            auto& o = scene.CreateObject("SideLauncher", std::string(Tags::sideFruitLaunchers));
            o.transform().SetPosition({x, -6, 0});
            // The turn about z has the sign of x: the left launcher at -18 gets -35 degrees and
            // the right one +35, so the up axis of each leans towards the middle. Swapping the
            // signs would lean them outwards.
            o.transform().SetEulerAngles({0, 0, x < 0 ? -35.0f : 35.0f});
            auto& l = o.Add<FruitLauncher>();
            l.forceMin = 22;
            l.forceMax = 24;
            sideLaunchers.push_back(&l);
        }
    }
};

/// Advances the engine's random stream until `wanted` holds for a copy of it, so that the
/// next draws of the code under test are the ones the predicate saw.
template <class Predicate>
void SteerRandom(Predicate wanted) {
    for (int i = 0; i < 10000; ++i) {
        // The predicate draws from a copy, so testing a position uses up nothing. It should make
        // the same draws in the same order as the code under test, or the match means nothing.
        engine::RandomStream peek = engine::Random::Stream();
        if (wanted(peek)) return;
        // Drops a single raw value and tries again from the next position. If the first three
        // positions are refused and the fourth fits, exactly three values are gone when the
        // function returns.
        engine::Random::Stream().NextU32();
    }
    // Reached after 10000 refused positions. FAIL leaves only this function, so the calling test
    // runs on unless it checks for a fatal failure itself.
    FAIL() << "no random position satisfies the case";
}

using testsupport::LogCapture;

}  // namespace roundtest
