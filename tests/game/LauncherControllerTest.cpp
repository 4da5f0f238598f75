/*
 * Drives the launch scheduler by hand and checks what it puts in the air. The fixture builds a
 * scene, stops the round so that the scheduler makes no steps of its own, then steers the random
 * rolls so that one step takes a chosen branch. Launches are staggered, so a test requests them,
 * lets the engine run, and then counts active objects in the pools. The later tests bypass the
 * scheduler and call the request methods or single launchers directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/Time.h"
#include "tests/support/RoundWorld.h"

using namespace roundtest;

namespace {

constexpr std::array<int, kObjectTypeCount> kNone{};
// Expected counts with a single nonzero entry. The index is the numeric value of ObjectType, the
// same order ActiveOthers and otherPools use.
std::array<int, kObjectTypeCount> Only(ObjectType kind, int n) {
    std::array<int, kObjectTypeCount> a{};
    a[static_cast<size_t>(kind)] = n;
    return a;
}

// world is declared last and so destroyed first, while the engine its objects belong to still
// exists.
struct ScheduleWorld : ::testing::Test {
    engine::Engine engine;
    TempPrefs prefs;
    std::unique_ptr<RoundWorld> world;

    void Build(GameModes mode) {
        // Seeded before the scene is built, so start-up draws are repeatable.
        engine::Random::Seed(7);
        world = std::make_unique<RoundWorld>(RoundOptions{.mode = mode});
        engine.Frame();
        // The test drives the scheduler itself, one step at a time.
        world->controller->gameIsRunning = false;
        // A known interval, which the salvo table relies on when it checks the timer after a
        // launch.
        world->launcher->initialTimeBetweenLaunches = 2;
    }

    /// One scheduler step with the roll r (and the power-up roll b when b >= 0), then long
    /// enough for every staggered wait to fire.
    void Step(int r, int b = -1) {
        LauncherController& l = *world->launcher;
        // With the timer at zero, this step's subtraction takes it below zero, and a launch
        // becomes due at once.
        l.timeBetweenLaunches = 0;
        // A power-up salvo throws its base amount plus 4 fruit, so with a base of 1 five waits are
        // drawn before the power-up is rolled.
        const int fruitWaits = l.powerUpSalvoAmount + 4;
        const float lo = l.minWaitTime, hi = l.maxWaitTime;
        // The predicate must draw in the same order as the scheduler: the main roll, one wait per
        // fruit, then the power-up roll. If the scheduler gains, loses or reorders a draw, this
        // has to follow, or the step takes another branch than the test names.
        SteerRandom([&](engine::RandomStream& s) {
            if (s.Range(0, 3) != r) return false;
            if (b < 0) return true;
            // These values are thrown away; drawing them moves the stream on to the power-up roll.
            for (int i = 0; i < fruitWaits; ++i) s.Range(lo, hi);
            return s.Range(0, 3) == b;
        });
        l.ReduceLaunchTimersAndLaunchObjects();
    }
    // Lets the staggered launches fire. The round is stopped, so no further scheduler step adds
    // objects meanwhile.
    void Fly() { engine.RunSeconds(0.3); }
};

// One scheduler step: the state before it, the rolls, and the counts expected after. With bombs at
// 3, the Classic bomb salvo throws 3 + 2 = 5 fruit and 3 - 1 = 2 bombs, and the count moves on to
// 4.
struct SalvoCase {
    const char* name;
    GameModes mode;
    // The main roll and the power-up roll; b is -1 where the power-up roll is left unsteered.
    int r, b;
    float clock;
    int misses, bombs;
    int fruit;
    std::array<int, kObjectTypeCount> others;
    // Salvo sizes left for the next step. A size grows by one when its kind of salvo launches and
    // stays put otherwise, as in the cases where the clock or the misses block the launch.
    int bottomAfter, bombsAfter;
    // False where nothing launches: the timer then stays at or below zero, and the next step rolls
    // again.
    bool timerReset;
};

std::ostream& operator<<(std::ostream& os, const SalvoCase& c) { return os << c.name; }

// The fixture starts every case with a plain salvo size of 3 (falls back from 8 to 2),
// at most 4 bombs, a power-up salvo base of 1 and one banana per power-up launch.
const SalvoCase kSalvoCases[] = {
    {"ClassicPlain", GameModes::Classic, 0, -1, 0, 0, 1, 3, kNone, 4, 1, true},
    {"ClassicPlainAfterThreeMisses", GameModes::Classic, 0, -1, 0, 3, 1, 0, kNone, 3, 1, false},
    {"ClassicBombsOneMeansFruitOnly", GameModes::Classic, 1, -1, 0, 0, 1, 3, kNone, 3, 2, true},
    {"ClassicBombSalvo", GameModes::Classic, 1, -1, 0, 0, 3, 5, Only(ObjectType::GameOverBomb, 2), 3, 4, true},
    {"ClassicBombSalvoIgnoresMisses", GameModes::Classic, 1, -1, 0, 3, 2, 4, Only(ObjectType::GameOverBomb, 1), 3, 3, true},
    {"ClassicSingleBomb", GameModes::Classic, 2, -1, 0, 0, 3, 5, Only(ObjectType::GameOverBomb, 1), 3, 4, true},
    {"ArcadePlain", GameModes::Arcade, 0, -1, 30, 0, 1, 3, kNone, 4, 1, true},
    {"ArcadePlainAtClockLimit", GameModes::Arcade, 0, -1, 1.5f, 0, 1, 0, kNone, 3, 1, false},
    {"ArcadeLeadIn", GameModes::Arcade, 0, -1, 0, 0, 1, 0, kNone, 3, 1, false},
    {"ArcadeMinusTen", GameModes::Arcade, 1, -1, 30, 0, 2, 4, Only(ObjectType::MinusTenBomb, 2), 3, 3, true},
    {"ArcadeMinusTenLate", GameModes::Arcade, 1, -1, 1, 0, 2, 0, kNone, 3, 2, false},
    {"ArcadeFreeze", GameModes::Arcade, 2, 0, 30, 0, 1, 5, Only(ObjectType::FreezeBanana, 1), 3, 1, true},
    {"ArcadeFrenzy", GameModes::Arcade, 2, 1, 30, 0, 1, 5, Only(ObjectType::FrenzyBanana, 1), 3, 1, true},
    {"ArcadeDoubleScore", GameModes::Arcade, 2, 2, 30, 0, 1, 5, Only(ObjectType::TwoTimesScoreBanana, 1), 3, 1, true},
    {"ArcadePowerUpAtForty", GameModes::Arcade, 2, -1, 40, 0, 1, 0, kNone, 3, 1, false},
    {"ArcadePowerUpLate", GameModes::Arcade, 2, -1, 1.5f, 0, 1, 0, kNone, 3, 1, false},
    {"RelaxRollZero", GameModes::Relax, 0, -1, 50, 0, 1, 3, kNone, 4, 1, true},
    {"RelaxRollOne", GameModes::Relax, 1, -1, 50, 0, 1, 3, kNone, 4, 1, true},
    {"RelaxRollTwo", GameModes::Relax, 2, -1, 50, 0, 1, 3, kNone, 4, 1, true},
    {"RelaxLate", GameModes::Relax, 1, -1, 1, 0, 1, 0, kNone, 3, 1, false},
};

struct SalvoTable : ScheduleWorld, ::testing::WithParamInterface<SalvoCase> {};

}  // namespace

TEST_P(SalvoTable, RollClockAndMissesChooseTheSalvo) {
    const SalvoCase& c = GetParam();
    Build(c.mode);
    LauncherController& l = *world->launcher;
    // Set after Build, because start-up resets the miss count and would wipe these values.
    world->timer->timeLeft = c.clock;
    GameVariables::FruitMissed = c.misses;
    l.BombSalvoAmount = c.bombs;

    Step(c.r, c.b);
    EXPECT_EQ(l.bottomLauncherSalvoAmount, c.bottomAfter);
    EXPECT_EQ(l.BombSalvoAmount, c.bombsAfter);
    // The timer went from 0 to minus one frame, and the interval of 2 is added to that: a 0.02 s
    // frame leaves 1.98.
    if (c.timerReset)
        EXPECT_FLOAT_EQ(l.timeBetweenLaunches, 2 - engine::Time::Delta()) << "the frame's overshoot counts towards the next wait";
    else
        EXPECT_LE(l.timeBetweenLaunches, 0) << "a step that launches nothing rolls again next frame";

    Fly();
    EXPECT_EQ(world->ActiveFruit(), c.fruit);
    EXPECT_EQ(world->ActiveOthers(), c.others);
}

INSTANTIATE_TEST_SUITE_P(ByModeRollAndClock, SalvoTable, ::testing::ValuesIn(kSalvoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fallback tests for equality, not for reaching or passing the limit. From 7 the size becomes
// 8 and drops to 2; from 9 it goes to 10 and 11 and never meets 8.
TEST_F(ScheduleWorld, SalvoSizeFallsBackOnlyWhenItHitsTheMaximumExactly) {
    Build(GameModes::Relax);
    LauncherController& l = *world->launcher;
    world->timer->timeLeft = 50;
    l.bottomLauncherSalvoAmount = 7;  // the maximum is 8
    Step(0);
    EXPECT_EQ(l.bottomLauncherSalvoAmount, 2);

    l.bottomLauncherSalvoAmount = 9;
    Step(0);
    Step(0);
    EXPECT_EQ(l.bottomLauncherSalvoAmount, 11);
}

// Each pass starts at the maximum, so the step would push the count past it and has to pick a new
// one. Forty passes give 1, 2 and 3 a chance to appear, and comparing the whole set also catches a
// value outside that range.
TEST_F(ScheduleWorld, BombCountPastTheMaximumIsRerolledBelowIt) {
    Build(GameModes::Classic);
    LauncherController& l = *world->launcher;
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        l.BombSalvoAmount = l.maxBombSalvoAmt;
        Step(2);
        seen.insert(l.BombSalvoAmount);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST_F(ScheduleWorld, EachPowerUpFliesTwiceARoundThenTurnsIntoAPlainSalvo) {
    Build(GameModes::Arcade);
    LauncherController& l = *world->launcher;
    world->timer->timeLeft = 30;
    const ObjectType kinds[] = {ObjectType::FreezeBanana, ObjectType::FrenzyBanana, ObjectType::TwoTimesScoreBanana};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(ToString(kinds[b]));
        for (int launch = 0; launch < 2; ++launch) {
            Step(2, b);
            Fly();
            // Earlier bananas are still active, so the count builds up: 1 after the first launch,
            // 2 after the second.
            EXPECT_EQ(world->ActiveOthers()[static_cast<size_t>(kinds[b])], launch + 1);
        }
        // Baselines for the third request, since fruit from the earlier launches is still in the
        // air.
        const int before = world->ActiveFruit();
        const int plain = l.bottomLauncherSalvoAmount;
        Step(2, b);
        Fly();
        EXPECT_EQ(world->ActiveOthers()[static_cast<size_t>(kinds[b])], 2);
        // The power-up's own 5 fruit still fly, and a plain salvo takes the banana's place: for
        // the first kind 5 + 3 = 8. That salvo raises the plain size, so the next kind adds 4.
        EXPECT_EQ(world->ActiveFruit() - before, 5 + plain);
        EXPECT_EQ(l.bottomLauncherSalvoAmount, plain + 1);
    }
    EXPECT_EQ(l.numOfTimesFreezeBananaLaunched, 2);
    EXPECT_EQ(l.numOfTimesFrenzyBananaLaunched, 2);
    EXPECT_EQ(l.numOfTimesScoreTimesTwoLaunched, 2);
}

TEST_F(ScheduleWorld, APowerUpWhoseEffectIsOnTurnsIntoAPlainSalvo) {
    Build(GameModes::Arcade);
    LauncherController& l = *world->launcher;
    world->timer->timeLeft = 30;
    // Listed in the order of the power-up roll, so that index b picks the flag of the banana it
    // would launch.
    bool* flags[] = {&world->freeze->freezeEffectIsOn, &world->frenzy->frenzyEffectIsOn, &world->twoTimes->twoTimesScoreIsOn};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        *flags[b] = true;
        const int before = world->ActiveFruit();
        const int plain = l.bottomLauncherSalvoAmount;
        Step(2, b);
        Fly();
        EXPECT_EQ(world->ActiveOthers(), kNone);
        EXPECT_EQ(world->ActiveFruit() - before, 5 + plain);
        *flags[b] = false;
    }
    // A banana held back by its running effect does not use up one of the two launches allowed per
    // round.
    EXPECT_EQ(l.numOfTimesFreezeBananaLaunched + l.numOfTimesFrenzyBananaLaunched + l.numOfTimesScoreTimesTwoLaunched, 0);
}

// Zero and negative amounts must be ignored rather than wrapped or clamped to one. The long run
// leaves time for the slower side launches too.
TEST_F(ScheduleWorld, RequestsOfNothingFireNothing) {
    Build(GameModes::Arcade);
    world->launcher->RequestFruitSalvoFromBottom(0);
    world->launcher->RequestFruitSalvoFromBottom(-3);
    world->launcher->RequestOtherObjectSalvoFromBottomLauncher(-1, static_cast<int>(ObjectType::MinusTenBomb));
    world->launcher->RequestFruitSalvoFromSide(0);
    engine.RunSeconds(6);
    EXPECT_EQ(world->ActiveFruit(), 0);
    EXPECT_EQ(world->ActiveOthers(), kNone);
}

// Five fruit over two launchers use indices 0, 1, 0, 1, 0, so three come from the left and the
// next one in turn is index 1.
TEST_F(ScheduleWorld, SideFruitGoRoundTheSideLaunchersInOrder) {
    Build(GameModes::Arcade);
    LauncherController& l = *world->launcher;
    ASSERT_EQ(l.sideLaunchersScriptReference.size(), 2u);
    l.RequestFruitSalvoFromSide(5);
    int fired = 0, fromLeft = 0;
    // Activity in the previous frame. A fruit looked up for the first time reads as inactive, so
    // its first active frame counts as a launch.
    std::map<const engine::SceneObject*, bool> wasActive;
    for (int frame = 0; frame < 6 * 60; ++frame) {
        engine.Frame();
        for (auto* pool : world->fruitPools)
            for (const auto& fruit : pool->pooledObjects) {
                const bool active = fruit->IsActive();
                // Counting changes from inactive to active, instead of active fruit at the end,
                // also catches one that has already landed or been reused. Its position is read in
                // that same frame, while it is still near its launcher.
                if (active && !wasActive[fruit.Get()]) {
                    ++fired;
                    if (fruit->transform().Position().x < 0) ++fromLeft;
                }
                wasActive[fruit.Get()] = active;
            }
    }
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(fromLeft, 3);
    EXPECT_EQ(l.cycleThruSideLaunchersForFrenzy, 1);
}

TEST_F(ScheduleWorld, CancelStopsPendingLaunchesAndZeroesTheClock) {
    Build(GameModes::Arcade);
    world->timer->timeLeft = 30;
    world->launcher->RequestFruitSalvoFromBottom(4);
    // Called before any frame runs, so all four launches are still waiting. The 1 s run is well
    // beyond the 0.3 s that lets a salvo fire elsewhere.
    world->launcher->CancelAllObjectLaunchers();
    engine.RunSeconds(1);
    EXPECT_EQ(world->ActiveFruit(), 0);
    EXPECT_EQ(world->timer->timeLeft, 0);
}

TEST_F(ScheduleWorld, AFullPoolThatMayNotGrowSkipsOnlyThatLaunch) {
    Build(GameModes::Arcade);
    for (auto* pool : world->fruitPools) {
        pool->willGrow = false;
        // Starts at 1 to leave the first object of each pool free; with growth off, a pool can
        // then serve one launch.
        for (size_t i = 1; i < pool->pooledObjects.size(); ++i) pool->pooledObjects[i]->SetActive(true);
    }
    const int busy = world->ActiveFruit();
    world->launcher->RequestFruitSalvoFromBottom(6);
    Fly();
    // Six launches meet two pools with one free fruit each: two fly, and the other four are
    // skipped without stopping the rest.
    EXPECT_EQ(world->ActiveFruit() - busy, 2) << "one free fruit per pool";
}

// What one launch gives each kind of object: where it starts, its speed and its spin.
TEST_F(ScheduleWorld, LaunchesSetSpeedAndSpinByKind) {
    Build(GameModes::Arcade);
    FruitLauncher& bottom = *world->bottomLaunchers[0];
    const engine::Vector3 at = bottom.transform().Position();

    // Force, direction and spin are drawn anew per launch, so the limits are checked over twenty
    // of them.
    for (int i = 0; i < 20; ++i) {
        engine::SceneObject* fruit = nullptr;
        bottom.LoadAndFireRandomFruit();
        for (auto* pool : world->fruitPools)
            for (const auto& o : pool->pooledObjects)
                if (o->IsActive() && o->transform().Position() == at) fruit = o.Get();
        // The search finds the new fruit by its exact position, which works because no frame has
        // moved it yet. A null here would crash the lines below.
        ASSERT_NE(fruit, nullptr);
        auto* body = fruit->Get<engine::RigidBody>();
        const engine::Vector3 v = body->velocity();
        EXPECT_NEAR(v.y, bottom.force, 1e-4f);
        EXPECT_GE(bottom.force, bottom.forceMin);
        EXPECT_LE(bottom.force, bottom.forceMax);
        // Sideways speed is at most a tenth of the upward speed, so a force of 10 allows up to 1
        // either way.
        EXPECT_LE(std::abs(v.x / v.y), 0.1f + 1e-5f);
        const engine::Vector3 w = body->spin();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(w[axis], 0);
            // Two pi, the upper end of the spin range on each axis.
            EXPECT_LE(w[axis], 2 * 3.14159274f);
        }
        EXPECT_GT(glm::length(w), 0);
        EXPECT_EQ(fruit->transform().Rotation(), engine::kIdentityRotation);
        // Retired before the next pass, so that the search cannot pick up an old fruit at the same
        // spot.
        fruit->SetActive(false);
    }

    for (int kind = 0; kind < kObjectTypeCount; ++kind) {
        SCOPED_TRACE(ToString(static_cast<ObjectType>(kind)));
        bottom.LoadAndFireOtherObject(kind);
        // Unlike the fruit above, these are looked up after two frames and by being the one active
        // object in their pool, not by position.
        engine.RunFrames(2);
        ObjectPoolScript& pool = *world->otherPools[static_cast<size_t>(kind)];
        ASSERT_EQ(RoundWorld::ActiveCount(pool), 1);
        engine::SceneObject* other = nullptr;
        for (const auto& o : pool.pooledObjects)
            if (o->IsActive()) other = o.Get();
        const engine::Vector3 w = other->Get<engine::RigidBody>()->spin();
        const bool bomb = kind == static_cast<int>(ObjectType::MinusTenBomb) || kind == static_cast<int>(ObjectType::GameOverBomb);
        EXPECT_FLOAT_EQ(w.x, 0);
        EXPECT_FLOAT_EQ(w.y, 0);
        // The absolute value accepts a spin in either direction.
        if (bomb)
            EXPECT_GT(std::abs(w.z), 1) << "a bomb spins about z";
        else
            EXPECT_FLOAT_EQ(w.z, 0) << "a banana never spins";
    }
}

TEST_F(ScheduleWorld, SideLaunchersThrowAlongTheirRotation) {
    Build(GameModes::Arcade);
    for (FruitLauncher* side : world->sideLaunchers) {
        side->LoadAndFireRandomFruit();
        engine::SceneObject* fruit = nullptr;
        for (auto* pool : world->fruitPools)
            for (const auto& o : pool->pooledObjects)
                if (o->IsActive() && o->transform().Position() == side->transform().Position()) fruit = o.Get();
        ASSERT_NE(fruit, nullptr);
        const engine::Vector3 v = fruit->Get<engine::RigidBody>()->velocity();
        EXPECT_GT(v.y, 0);
        // Opposite signs mean the throw points inwards: a launcher at x = -8 needs a positive v.x,
        // and 3 gives -24.
        EXPECT_LT(v.x * side->transform().Position().x, 0) << "towards the middle of the arena";
    }
}
