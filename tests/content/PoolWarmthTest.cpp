// The pools a scene warms at load cover what play asks of them: an autoplayed round that cuts
// fruit, bombs and power-ups makes no copy in play, and a menu fruit's cut shows only copies
// made with the menu.
#include <gtest/gtest.h>

#include <string>

#include "content/Content.h"
#include "content/autoplay/Autoplayer.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "game/CutEffectPool.h"
#include "game/DestroyFruit.h"
#include "game/GameController.h"
#include "game/RoundStats.h"
#include "tests/support/RoundWorld.h"

using namespace roundtest;

namespace {

struct AutoplayedRound {
    const char* mode;
    uint64_t seed;
};

struct PoolWarmth : ::testing::TestWithParam<AutoplayedRound> {
    engine::Engine engine;
    TempPrefs prefs;
};

TEST_P(PoolWarmth, AnAutoplayedRoundMakesNoCopyInPlay) {
    const AutoplayedRound round = GetParam();
    engine::Random::Seed(round.seed);
    content::RegisterContent(content::GameOptions{.autoplay = true, .autoplayMode = round.mode, .seed = round.seed});
    engine::Scenes::LoadScene(std::string(round.mode) + "ModeScene");
    engine.Frame();
    engine.Frame();
    const long long atLoad = PooledCopiesMade();
    ASSERT_GT(atLoad, 0);
    auto* player = engine::FindFirst<content::Autoplayer>();
    ASSERT_NE(player, nullptr);
    // A Classic round ends at its first bomb cut: the player goes for bombs once it has cut a while.
    const bool classic = std::string(round.mode) == "Classic";
    player->seeksBombs = !classic;
    const GameController& controller = *GameController::GameControllerInstance;
    while (!controller.gameHasStarted || controller.gameIsRunning) {
        engine.Frame();
        if (classic && engine::Time::GameSeconds() > 60) player->seeksBombs = true;
        ASSERT_LT(engine::Time::GameSeconds(), 200.0f);
    }
    int cuts = 0;
    for (int c : RoundStats::cutsByOrientation) cuts += c;
    EXPECT_GT(cuts, 40);
    if (std::string(round.mode) != "Relax") {
        EXPECT_GT(RoundStats::bombsCut, 0);
    }
    EXPECT_EQ(PooledCopiesMade(), atLoad);
}

INSTANTIATE_TEST_SUITE_P(Modes, PoolWarmth,
                         ::testing::Values(AutoplayedRound{"Classic", 2}, AutoplayedRound{"Arcade", 2},
                                           AutoplayedRound{"Relax", 2}),
                         [](const auto& info) { return std::string(info.param.mode); });

// The menu fruit's cut takes its pieces, splatter and burst from copies made with the menu,
// so none of them is drawn for the first time when the player cuts.
TEST(MenuCutEffects, AMenuFruitsCutShowsCopiesMadeWithTheMenu) {
    engine::Engine engine;
    TempPrefs prefs;
    content::RegisterContent();
    engine::Scenes::LoadScene("MainMenuScene");
    engine.Frame();
    engine.Frame();
    const CutEffectPool* pool = CutEffectPool::Instance.Get();
    ASSERT_NE(pool, nullptr);
    const long long before = PooledCopiesMade();
    const auto fruits = engine::FindAll<DestroyFruit>();
    ASSERT_FALSE(fruits.empty());
    DestroyFruit& cut = *fruits.front();
    const engine::Template* shown[] = {cut.gibsForHorizontalCuts, cut.sliceForHorizontalCuts, cut.fruitExplosionParticleSystem};
    cut.CutFruit(1);
    for (const engine::Template* t : shown) {
        ASSERT_NE(t, nullptr);
        SCOPED_TRACE(t->name);
        EXPECT_EQ(pool->Peak(*t), 1);
        EXPECT_EQ(pool->Size(*t), 1);
    }
    EXPECT_EQ(PooledCopiesMade(), before);
}

}  // namespace
