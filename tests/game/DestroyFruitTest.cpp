/*
 * Checks what one cut does to a fruit, to the score and to the menu, and how the splatter and the
 * mode hints behave afterwards. A cut enters either as a stroke sent through the world's input or
 * as a direct CutFruit call with a chosen cut index; the direct call leaves stroke geometry out of
 * the case. Results are read back from the GameVariables scores, from objects found by name and
 * from component state. Mode and objects are set up first, then a frame runs, then the cut is
 * made. Time moves by stepping frames, so delays are counted at 60 frames a second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "content/scenes/MainMenuScene.h"
#include "content/templates/GameplayTemplates.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"
#include "game/ShowCutFruitUI.h"
#include "game/SplatterFade.h"
#include "game/TwoTimesScoreEffect.h"
#include "tests/support/SliceWorld.h"

using engine::Vector3;
using slicetest::SliceWorld;

namespace {

// The whole road of one stroke through a real fruit template.
TEST(DestroyFruit, SwipeThroughAnAppleScoresAndLeavesTheHorizontalCut) {
    SliceWorld world;
    // Templates must be registered before Find is called, because its result is dereferenced
    // straight away.
    content::RegisterGameplayTemplates();
    slicetest::StandInRound(GameModes::Classic);
    engine::SceneObject& apple = engine::Instantiate(*engine::Templates::Find("Fruit/Apple"), {0, 0, 0});
    // Without gravity the apple stays at the origin, so the stroke at y = 0.5 passes through a
    // known place.
    apple.Get<engine::RigidBody>()->SetGravityOn(false);
    world.engine.Frame();

    world.Stroke(SliceWorld::Line({-20, 0.5f, 0}, {20, 0.5f, 0}, 5));

    EXPECT_EQ(GameVariables::ClassicModeScore, 1);
    EXPECT_FALSE(apple.IsActive());
    EXPECT_EQ(apple.transform().Position(), Vector3(0));
    EXPECT_EQ(apple.Get<engine::RigidBody>()->velocity(), Vector3(0));
    // The cut index is the last part of the spawned name. A horizontal stroke has to choose index
    // 1 alone, so one object is expected for o = 1 and none for 0, 2 and 3.
    for (int o = 0; o < 4; ++o) {
        const int expected = o == 1 ? 1 : 0;
        EXPECT_EQ(slicetest::CountNamed("Fruit/Apple/Pieces/" + std::to_string(o)), expected) << o;
        EXPECT_EQ(slicetest::CountNamed("Fruit/Apple/Slice/" + std::to_string(o)), expected) << o;
    }
    EXPECT_EQ(slicetest::CountNamed("Fruit/Apple/Burst"), 1);

    // Everything the cut left behind removes itself.
    world.engine.RunSeconds(std::max(content::kPieceLifetimeSeconds, content::kSplatterHoldSeconds + 2) + 0.1f);
    // The wait takes the longer of the piece lifetime and the splatter hold plus 2 s, with 0.1 s
    // on top, so these checks hold whichever of the two constants is larger.
    EXPECT_EQ(slicetest::CountNamed("Fruit/Apple/Pieces/1"), 0);
    EXPECT_EQ(slicetest::CountNamed("Fruit/Apple/Slice/1"), 0);
    EXPECT_EQ(slicetest::CountNamed("Fruit/Apple/Burst"), 0);
}

// Juice lands behind the fruit still in the air, and cuts along the same line do not all
// leave the same silhouette.
TEST(DestroyFruit, JuiceLandsBehindFlyingFruitInVaryingShapes) {
    SliceWorld world;
    content::RegisterGameplayTemplates();
    slicetest::StandInRound(GameModes::Classic);
    // This apple is never cut; it is the depth reference that the splatters are compared with.
    engine::SceneObject& flying = engine::Instantiate(*engine::Templates::Find("Fruit/Apple"), {1, 0, 0});
    flying.Get<engine::RigidBody>()->SetGravityOn(false);
    // Each entry pairs a texture with a rotation. The set drops repeats, so its size is the number
    // of distinct looks, not the number of splatters.
    std::set<std::pair<const engine::Texture*, int>> looks;
    for (int cut = 0; cut < 16; ++cut) {
        // A cut deactivates its fruit, so each round takes a new apple at the same spot. With the
        // place and the cut index fixed, differences between splatters cannot come from the input.
        engine::SceneObject& apple = engine::Instantiate(*engine::Templates::Find("Fruit/Apple"), {0, 0, 0});
        apple.Get<engine::RigidBody>()->SetGravityOn(false);
        world.engine.Frame();
        apple.Get<DestroyFruit>()->CutFruit(1);
    }
    for (const auto& o : engine::Engine::Current().objects()) {
        if (o->name() != "Fruit/Apple/Slice/1") continue;
        // Larger z lies farther back, and the margin of 5 keeps the juice well clear of the flying
        // fruit rather than just behind it.
        EXPECT_GT(o->transform().Position().z, flying.transform().Position().z + 5) << "in front of the flying fruit";
        const auto* quad = o->GetInChildren<engine::MeshRenderer>();
        ASSERT_NE(quad, nullptr);
        // Rounds to whole degrees and folds into 0..359, so equal turns compare equal: -90 becomes
        // 270, and 360 becomes 0.
        const int turn = static_cast<int>(std::lround(quad->transform().EulerAngles().z) + 360) % 360;
        looks.insert({quad->material->MainTex().get(), turn});
    }
    // A lower bound, not an exact count: 16 cuts may repeat looks, but they must give at least
    // four.
    EXPECT_GE(looks.size(), 4u) << "splatters look stamped";
}

// One row: the running mode, whether double score is on, and the value each of the three scores
// must have after a single cut. Listing all three also catches points that land in the wrong
// mode's score.
struct PointsCase {
    const char* name;
    GameModes mode;
    bool doubleScore;
    int classic, arcade, relax;
};

class PointsPerMode : public ::testing::TestWithParam<PointsCase> {};

TEST_P(PointsPerMode, ScoreTheRunningModeAndPulseTheIcon) {
    SliceWorld world;
    slicetest::StandInRound(GetParam().mode);
    // The fruit is handed neither this object nor the icon below; their tags are what identifies
    // them, so both need their tags before the cut.
    auto& effect = engine::CreateObject("TwoTimesScore");
    effect.SetTag(std::string(Tags::twoTimesScoreEffectGameObjectTag));
    effect.Add<TwoTimesScoreEffect>().twoTimesScoreIsOn = GetParam().doubleScore;
    auto& icon = engine::CreateObject("ScoreIcon");
    icon.SetTag(std::string(Tags::PineappleTweenIcon));
    auto& pulse = icon.Add<engine::Animator>();
    pulse.AddTrigger(Tags::cutFruitAnimationTrigger, {0.3f, nullptr});
    engine::SceneObject& fruit = world.Fruit({0, 0, 0});
    world.engine.Frame();

    fruit.Get<DestroyFruit>()->CutFruit(0);

    EXPECT_EQ(GameVariables::ClassicModeScore, GetParam().classic);
    EXPECT_EQ(GameVariables::ArcadeModeScore, GetParam().arcade);
    EXPECT_EQ(GameVariables::RelaxModeScore, GetParam().relax);
    // The animator must be in the state named by the cut trigger, which shows that the cut fired
    // it.
    EXPECT_EQ(pulse.CurrentStateHash(), engine::Animator::HashOf(Tags::cutFruitAnimationTrigger));
}

// Double score is switched on for Classic and Relax too, yet they expect 1 point. Arcade alone
// doubles, going from 1 to 2.
INSTANTIATE_TEST_SUITE_P(Modes, PointsPerMode,
                         ::testing::Values(PointsCase{"Classic", GameModes::Classic, true, 1, 0, 0},
                                           PointsCase{"Arcade", GameModes::Arcade, false, 0, 1, 0},
                                           PointsCase{"ArcadeDoubled", GameModes::Arcade, true, 0, 2, 0},
                                           PointsCase{"Relax", GameModes::Relax, true, 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fruit with nothing around it (no templates, sounds, icon, combo or double score) still
// scores and goes back to its pool; a cut with no stroke history puts nothing at NaN.
TEST(DestroyFruit, BareCutStillScoresAndReturnsToThePool) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Arcade);
    // Two fruits share the test: the bare one shows that a cut works with nothing attached, the
    // other leaves the Slice2 object whose position is checked below. Together they bring the
    // Arcade score to 2.
    engine::SceneObject& bare = world.Fruit({3, 2, 0}, 1, false);
    engine::SceneObject& fruit = world.Fruit({-3, 2, 0});
    world.engine.Frame();

    bare.Get<DestroyFruit>()->CutFruit(2);
    fruit.Get<DestroyFruit>()->CutFruit(2);

    EXPECT_EQ(GameVariables::ArcadeModeScore, 2);
    EXPECT_FALSE(bare.IsActive());
    const engine::SceneObject* slice = slicetest::FindNamed("Slice2");
    ASSERT_NE(slice, nullptr);
    const Vector3 p = slice->transform().Position();
    // A direct cut has no stroke to take a direction from. x and y are then pinned to the fruit's
    // own place, while z just has to be a finite number.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_FLOAT_EQ(p.x, -3);
    EXPECT_FLOAT_EQ(p.y, 2);
}

// Cutting a menu fruit chooses its mode once: a stroke across two of them loads the first
// one's scene only, and every menu fruit becomes uncuttable.
TEST(DestroyFruit, MenuFruitLoadsItsSceneOnce) {
    engine::Engine e;
    std::map<std::string, int> built;
    engine::Scenes::AddToBuildList("MainMenuScene", content::BuildMainMenuScene);
    for (const char* mode : {"ClassicModeScene", "ArcadeModeScene", "RelaxModeScene"})
        engine::Scenes::AddToBuildList(mode, [&built, mode](engine::Scene&) { ++built[mode]; });
    engine::Scenes::LoadScene("MainMenuScene");
    e.Frame();
    engine::Camera* camera = engine::Camera::Primary();
    ASSERT_NE(camera, nullptr);
    auto screen = [&](Vector3 p) {
        const Vector3 s = camera->WorldToScreen(p);
        return engine::Vector2(s.x, s.y);
    };
    std::vector<DestroyFruit*> menu = engine::FindAll<DestroyFruit>();
    ASSERT_EQ(menu.size(), 3u);
    // The Classic fruit is picked by the scene it loads, so the test does not depend on the order
    // in which FindAll returns the fruits.
    DestroyFruit* classic = nullptr;
    for (DestroyFruit* f : menu)
        if (f->m_sceneToLoad == Scene::ClassicModeScene) classic = f;
    ASSERT_NE(classic, nullptr);

    // From left of the Classic fruit to past the Arcade fruit, in one update.
    const Vector3 left = classic->transform().Position() - Vector3(8, 0, 0);
    // The press gets a frame of its own to fix where the stroke starts. The move then covers 40
    // units in a single update, from 8 units left of the Classic fruit to 32 units right of it.
    e.inputDevice().PressMouse(screen(left));
    e.Frame();
    e.inputDevice().MoveMouse(screen(left + Vector3(40, 0, 0)));
    e.Frame();

    // Each menu fruit holds the colliders of all three, itself included, so one cut can switch off
    // the whole menu.
    for (DestroyFruit* f : menu) {
        ASSERT_EQ(f->fruitCollidersInScene.size(), 3u);
        for (const auto& c : f->fruitCollidersInScene) EXPECT_FALSE(c->enabled());
    }
    // A menu fruit differs from a round fruit here: its meshes are hidden, but its object stays
    // active after the cut.
    for (const auto& r : classic->fruitChildMeshRenderers) EXPECT_FALSE(r->enabled());
    EXPECT_TRUE(classic->sceneObject().IsActive());

    // The change goes through the fade overlay: it switches at full black, well within a second.
    for (int i = 0; i < 60 && engine::Scenes::Active().name() != "ClassicModeScene"; ++i) e.Frame();
    // The loop gives up after 60 frames, so a scene change that never happens fails here instead
    // of hanging the test.
    EXPECT_EQ(engine::Scenes::Active().name(), "ClassicModeScene");
    EXPECT_EQ(built["ClassicModeScene"], 1);
    EXPECT_EQ(built["ArcadeModeScene"], 0);
    EXPECT_EQ(built["RelaxModeScene"], 0);
}

// Follows one splatter through its life with a 3 s hold: full alpha until 3 s, a fade to nothing
// by 4 s, removal at 5 s.
TEST(SplatterFade, HoldsFadesOverASecondThenGoes) {
    engine::Engine e;
    auto& splat = engine::CreateObject("Splat");
    auto& quad = engine::CreateObject("Quad", &splat.transform());
    auto& renderer = quad.Add<engine::MeshRenderer>();
    renderer.OwnMaterial().SetColor({1, 0.5f, 0, 0.8f});
    splat.Add<SplatterFade>().timeBeforeFadeStarts = 3;
    // The handle turns false once the object is destroyed, so it can still be asked after the
    // splatter is gone, when a plain reference would dangle.
    const engine::Ref<engine::SceneObject> handle(splat);

    e.RunFrames(174);  // 2.9 s
    EXPECT_FLOAT_EQ(renderer.DrawnColor().a, 0.8f);
    e.RunFrames(36);  // 3.5 s
    // Half of the one-second fade has passed, so half of the starting alpha is left: 0.8 * 0.5 =
    // 0.4.
    EXPECT_NEAR(renderer.DrawnColor().a, 0.4f, 0.03f);
    e.RunFrames(30);  // 4 s
    EXPECT_LT(renderer.DrawnColor().a, 0.03f);
    EXPECT_FLOAT_EQ(renderer.material->color().a, 0.8f) << "the shared material changed";
    e.RunFrames(54);  // 4.9 s
    EXPECT_TRUE(handle);
    // The frames add up to 174 + 36 + 30 + 54 + 7 = 301, one more than the 300 that make 5 s.
    e.RunFrames(7);  // 5.0 s and the frame's end
    EXPECT_FALSE(handle);
}

struct HintCase {
    GameModes mode;
    bool classic, arcade, relax;
};

class CutFruitHints : public ::testing::TestWithParam<HintCase> {};

TEST_P(CutFruitHints, OnlyTheRunningModesTextsShow) {
    engine::Engine e;
    slicetest::StandInRound(GetParam().mode);
    auto text = [](const char* name) { return &engine::CreateObject(name).Add<engine::ui::Text>(); };
    auto& hints = engine::CreateObject("Hints").Add<ShowCutFruitUI>();
    // Classic gets two texts, so switching just the first entry of a list would fail.
    engine::ui::Text* classic[] = {text("c0"), text("c1")};
    engine::ui::Text* arcade = text("a0");
    engine::ui::Text* relax = text("r0");
    hints.classicModeCutFruitText = {classic[0], classic[1]};
    hints.arcadeModeCutFruitText = {arcade};
    hints.relaxModeCutFruitText = {relax};
    e.Frame();
    EXPECT_EQ(classic[0]->enabled(), GetParam().classic);
    EXPECT_EQ(classic[1]->enabled(), GetParam().classic);
    EXPECT_EQ(arcade->enabled(), GetParam().arcade);
    EXPECT_EQ(relax->enabled(), GetParam().relax);
}

INSTANTIATE_TEST_SUITE_P(Modes, CutFruitHints,
                         ::testing::Values(HintCase{GameModes::Classic, true, false, false},
                                           HintCase{GameModes::Arcade, false, true, false},
                                           HintCase{GameModes::Relax, false, false, true}));

}  // namespace
