/*
 * Checks what happens to objects that fall out of the arena: they are taken back, and fruit also
 * adds to the miss count. In a running Classic round a miss shows a marker too, and the third one
 * ends the round. Most cases build a RoundWorld for one mode, drop a template just above the
 * boundary, let the physics run and then read the counters, the markers and the object itself. The
 * miss count is global state, so a test that builds several rounds has to clear it between them.
 */
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/RoundWorld.h"

using namespace roundtest;

namespace {

// Members are destroyed in reverse order, so the world goes before the engine that its objects
// live in. Keep the engine declared first.
struct Boundary : ::testing::Test {
    engine::Engine engine;
    TempPrefs prefs;
    std::unique_ptr<RoundWorld> world;

    // The new world is constructed before the assignment drops the old one. A test that builds
    // repeatedly must therefore reset the pointer first, or two worlds exist at once.
    void Build(GameModes mode) {
        world = std::make_unique<RoundWorld>(RoundOptions{.mode = mode});
        engine.Frame();
    }
    /// Drops an object just above the boundary and lets it fall in.
    engine::SceneObject& Fall(const std::string& templateName, float x) {
        engine::SceneObject& o = world->Drop(templateName, {x, -13, 0});
        // Starts the object with a visible tilt, so that a rotation reset on its return can be
        // told from one that was never changed.
        o.transform().SetEulerAngles({10, 20, 30});
        engine.RunSeconds(0.6);
        return o;
    }
    // Gives the expected marker position: the fruit's screen x combined with the fixed height
    // redXHeight, projected back into the world at the camera distance.
    engine::Vector3 MarkerPlaceFor(float screenX) const {
        const float depth = RoundWorld::kCameraDistance;
        return world->camera->ScreenToWorld({screenX, world->boundary->redXHeight, depth});
    }
};

void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST_F(Boundary, FallenFruitIsCountedInEveryModeButMarkedOnlyInARunningClassicRound) {
    for (GameModes mode : {GameModes::Classic, GameModes::Arcade, GameModes::Relax}) {
        SCOPED_TRACE(ToString(mode));
        Build(mode);
        engine::SceneObject& fruit = Fall("Test/Apple", 3);
        EXPECT_EQ(GameVariables::FruitMissed, 1);
        EXPECT_FALSE(fruit.IsActive());
        ExpectNear(fruit.transform().Position(), {0, 0, 0}, 1e-6f);
        const engine::Quaternion q = fruit.transform().Rotation();
        // q and -q describe the same rotation, so the zero rotation may have w = 1 or w = -1; the
        // absolute value accepts both.
        EXPECT_NEAR(std::abs(q.w), 1, 1e-6f) << "zero rotation";
        const bool marked = mode == GameModes::Classic;
        EXPECT_EQ(world->boundary->usedRedXs, marked ? 1 : 0);
        EXPECT_EQ(world->missMarkers[0]->IsActive(), marked);
        world.reset();
        // The counter outlives the world, and the next mode again expects exactly 1.
        GameVariables::FruitMissed = 0;
    }
}

TEST_F(Boundary, ClassicMarksThreeMissesWhereTheyFellAndNoFourthAfterTheEnd) {
    Build(GameModes::Classic);
    const float xs[] = {-6, 2, 9};
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject& fruit = Fall("Test/Apple", xs[i]);
        EXPECT_FALSE(fruit.IsActive());
        ASSERT_TRUE(world->missMarkers[static_cast<size_t>(i)]->IsActive());
        // Expected x comes from projecting the point at y = -15 below the drop; the tolerance of
        // 0.05 leaves room for a slightly different height.
        const engine::Vector3 screen = world->camera->WorldToScreen({xs[i], -15, 0});
        ExpectNear(world->missMarkers[static_cast<size_t>(i)]->transform().Position(), MarkerPlaceFor(screen.x), 0.05f);
    }
    EXPECT_EQ(GameVariables::FruitMissed, 3);
    EXPECT_FALSE(world->controller->gameIsRunning);

    // After the third miss the round is over: a fourth fruit is still taken back and counted, but
    // uses no further marker.
    engine::SceneObject& fourth = Fall("Test/Pear", 0);
    EXPECT_FALSE(fourth.IsActive());
    EXPECT_EQ(GameVariables::FruitMissed, 4);
    EXPECT_EQ(world->boundary->usedRedXs, 3);
}

TEST_F(Boundary, FruitFallingLeftOfTheScreenIsMarkedAtTheLeftEdge) {
    Build(GameModes::Classic);
    // This fruit is off the screen to the left, so its marker is held at screen x = 0 instead of
    // following it out of view.
    Fall("Test/Apple", -30);
    ASSERT_TRUE(world->missMarkers[0]->IsActive());
    ExpectNear(world->missMarkers[0]->transform().Position(), MarkerPlaceFor(0), 1e-3f);
}

TEST_F(Boundary, FallenBombsAndBananasGoBackWithoutAMiss) {
    Build(GameModes::Classic);
    for (int kind = 0; kind < kObjectTypeCount; ++kind) {
        engine::SceneObject& other = Fall("Test/" + std::string(ToString(static_cast<ObjectType>(kind))), 1);
        EXPECT_FALSE(other.IsActive());
    }
    EXPECT_EQ(GameVariables::FruitMissed, 0);
    EXPECT_EQ(world->boundary->usedRedXs, 0);
    EXPECT_TRUE(world->controller->gameIsRunning);
}

TEST_F(Boundary, WithoutARoundFruitIsStillTakenBackAndCounted) {
    RegisterStandIns();
    // Held in an optional so that the scope can be closed partway through, after the boundary's
    // fields are set and before the engine runs.
    std::optional<engine::Engine::ConstructionScope> scope(std::in_place, engine);
    auto& floor = engine::CreateObject("Boundary");
    floor.transform().SetPosition({0, -20, 0});
    auto& box = floor.Add<engine::BoxCollider>();
    box.trigger = true;
    // Half the height of 10 above the centre at -20 puts the top face at y = -15, two units below
    // where the fruit starts.
    box.size = {200, 10, 50};
    auto& boundary = floor.Add<DojoBoundaryController>();
    auto& marker = engine::CreateObject("MissMarker");
    marker.SetActive(false);
    boundary.fruitMissedX.emplace_back(&marker);
    scope.reset();
    engine::SceneObject& fruit = engine::Instantiate(*engine::Templates::Find("Test/Apple"), {0, -13, 0});
    engine.RunSeconds(0.6);
    EXPECT_FALSE(fruit.IsActive());
    EXPECT_EQ(GameVariables::FruitMissed, 1);
    EXPECT_FALSE(marker.IsActive());
}

TEST_F(Boundary, AMissingMarkerDoesNotCostTheMiss) {
    // Capturing starts before the world is built, so the single expected line also shows that
    // building it logged no error.
    LogCapture errors;
    Build(GameModes::Classic);
    world->boundary->fruitMissedX.clear();
    engine::SceneObject& fruit = Fall("Test/Apple", 0);
    EXPECT_FALSE(fruit.IsActive());
    EXPECT_EQ(GameVariables::FruitMissed, 1);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("miss marker 0"), std::string::npos);
}
