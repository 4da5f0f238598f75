/*
 * Counts down to the next salvo and decides what it holds. ReduceLaunchTimersAndLaunchObjects
 * rolls a case for the mode held by GameController, then requests fruit, bombs or bananas. A
 * request starts one routine per object, and each routine waits a random time before firing from a
 * launcher. OnCreate gathers the launchers, the clock and the effects, so it must run before the
 * first step. Salvo and bomb amounts carry over between salvos, growing until they wrap.
 */
#include "game/LauncherController.h"

#include <algorithm>

#include <string>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "game/CountdownTimer.h"
#include "game/FreezeEffect.h"
#include "game/FrenzyEffect.h"
#include "game/FruitLauncher.h"
#include "game/GameController.h"
#include "game/GameVariables.h"
#include "game/RoundStats.h"
#include "game/Tags.h"
#include "game/TwoTimesScoreEffect.h"

namespace {
template <class T>
engine::Ref<T> FindComponentByTag(std::string_view tag) {
    engine::SceneObject* object = engine::FindByTag(tag);
    return engine::Ref<T>(object ? object->Get<T>() : nullptr);
}

void CollectLaunchers(std::string_view tag, std::vector<engine::Ref<engine::SceneObject>>& objects,
                      std::vector<engine::Ref<FruitLauncher>>& launchers) {
    std::vector<engine::SceneObject*> found;
    engine::FindAllByTag(tag, found);
    objects.clear();
    launchers.clear();
    for (engine::SceneObject* object : found) {
        objects.emplace_back(object);
        // An object without a launcher keeps its slot, so both lists stay aligned.
        launchers.emplace_back(object->Get<FruitLauncher>());
    }
}
}  // namespace

void LauncherController::OnCreate() {
    LaunchControllerInstance = this;
    timer = Get<CountdownTimer>();
    // A scene may lack an effect object: the handle is then empty and the matching query below
    // reports the effect as off.
    freezeEffectReference = FindComponentByTag<FreezeEffect>(Tags::freezeEffectGameObjectTag);
    frenzyEffectReference = FindComponentByTag<FrenzyEffect>(Tags::frenzyEffectGameObjectTag);
    twoTimesScoreEffectReference = FindComponentByTag<TwoTimesScoreEffect>(Tags::twoTimesScoreEffectGameObjectTag);
    CollectLaunchers(Tags::bottomFruitLaunchers, bottomFruitLaunchers, bottomLaunchersScriptReference);
    CollectLaunchers(Tags::sideFruitLaunchers, sideFruitLaunchers, sideLaunchersScriptReference);
}

// Must run before the first countdown step, because timeBetweenLaunches is itself counted down and
// its starting value would be lost.
void LauncherController::OnFirstFrame() { initialTimeBetweenLaunches = timeBetweenLaunches; }

bool LauncherController::FreezeIsOn() const {
    if (FreezeEffect* effect = freezeEffectReference.Get()) return effect->freezeEffectIsOn;
    return false;
}

bool LauncherController::FrenzyIsOn() const {
    if (FrenzyEffect* effect = frenzyEffectReference.Get()) return effect->frenzyEffectIsOn;
    return false;
}

bool LauncherController::TwoTimesScoreIsOn() const {
    if (TwoTimesScoreEffect* effect = twoTimesScoreEffectReference.Get()) return effect->twoTimesScoreIsOn;
    return false;
}

void LauncherController::PlainSalvo() {
    RequestFruitSalvoFromBottom(bottomLauncherSalvoAmount);
    // The growth applies to the next plain salvo; this one has already been requested with the old
    // amount.
    bottomLauncherSalvoAmount += 1;
}

// Every fired salvo restarts the timer, so this is where salvos are counted.
void LauncherController::ResetTimer() {
    // This frame's overshoot counts towards the next wait, so salvos keep their pace at any frame
    // rate; a wait held back longer (no salvo allowed) does not turn into a burst.
    const float overshoot = std::clamp(timeBetweenLaunches, -engine::Time::Delta(), 0.0f);
    // With a period of 4 s and a frame of 0.02 s, a timer at -0.005 restarts at 3.995, while one
    // held back to -1.2 is clamped and restarts at 3.98.
    timeBetweenLaunches = initialTimeBetweenLaunches + overshoot;
    ++RoundStats::salvos;
}

void LauncherController::BumpBombs() {
    BombSalvoAmount += 1;
    // The upper bound of Range is exclusive, so with a maximum of 4 the amount climbs to 4 and
    // then drops to a random 1 to 3.
    if (BombSalvoAmount > maxBombSalvoAmt) BombSalvoAmount = engine::Random::Range(1, maxBombSalvoAmt);
}

void LauncherController::ReduceLaunchTimersAndLaunchObjects() {
    timeBetweenLaunches -= engine::Time::Delta();
    if (timeBetweenLaunches > 0) return;

    // A roll whose conditions fail does not reach ResetTimer, so the timer stays at or below zero
    // and the next call rolls again at once.
    const int r = engine::Random::Range(0, 3);
    const GameModes mode = GameController::GameControllerInstance->gameModes;
    if (mode == GameModes::Classic) {
        if (r == 0) {
            // From the third miss on, plain salvos stop and a roll of 0 is simply repeated on the
            // next call, leaving only salvos that come with the bomb cases.
            if (GameVariables::FruitMissed <= 2) {
                PlainSalvo();
                ResetTimer();
            }
        } else {
            // With BombSalvoAmount 3 this sends 5 fruit, plus 2 bombs on a roll of 1 or a single
            // bomb on a roll of 2. At amount 1, a roll of 1 sends no bomb.
            RequestFruitSalvoFromBottom(BombSalvoAmount + 2);
            RequestOtherObjectSalvoFromBottomLauncher(r == 1 ? BombSalvoAmount - 1 : 1,
                                                      static_cast<int>(ObjectType::GameOverBomb));
            BumpBombs();
            ResetTimer();
        }
    } else if (mode == GameModes::Arcade) {
        const float t = timer->timeLeft;
        if (r == 0) {
            if (t > kMinClockForSalvo) {
                PlainSalvo();
                ResetTimer();
            }
        } else if (r == 1) {
            if (t > kMinClockForSalvo) {
                RequestFruitSalvoFromBottom(BombSalvoAmount + 2);
                RequestOtherObjectSalvoFromBottomLauncher(BombSalvoAmount, static_cast<int>(ObjectType::MinusTenBomb));
                BumpBombs();
                ResetTimer();
            }
        } else if (t > kMinClockForSalvo && t < kMaxClockForPowerUps) {
            // This case needs a clock between 1.5 and 40 s, both exclusive; earlier in the round a
            // roll of 2 launches nothing and is rolled again. The fruit here are in addition to
            // whatever PowerUpChoice sends.
            RequestFruitSalvoFromBottom(powerUpSalvoAmount + 4);
            PowerUpChoice();
            ResetTimer();
        }
    } else if (mode == GameModes::Relax) {
        // Relax ignores the roll: each expired timer gives a plain salvo while enough clock is
        // left.
        if (timer->timeLeft > kMinClockForSalvo) {
            PlainSalvo();
            ResetTimer();
        }
    } else {
        return;
    }

    // The equality test works because one pass adds at most 1 to the amount, so the scene value
    // must start below the maximum. With a maximum of 11, the largest plain salvo is 10 fruit.
    if (bottomLauncherSalvoAmount == maximumSimultaneousFruitLaunches)
        bottomLauncherSalvoAmount = resetFruitLauncherAmount;
}

void LauncherController::PowerUpChoice() {
    const int b = engine::Random::Range(0, 3);
    if (b == 0) {
        // A kind is refused while its effect runs or after two launches, and a plain salvo takes
        // its place. The counter counts requests, not bananas, so a request for several still adds
        // 1.
        if (!FreezeIsOn() && numOfTimesFreezeBananaLaunched < kMaxPowerUpLaunchesPerKind) {
            RequestOtherObjectSalvoFromBottomLauncher(freezeBananaPowerUpCount, static_cast<int>(ObjectType::FreezeBanana));
            numOfTimesFreezeBananaLaunched += 1;
        } else {
            PlainSalvo();
        }
    } else if (b == 1) {
        if (!FrenzyIsOn() && numOfTimesFrenzyBananaLaunched < kMaxPowerUpLaunchesPerKind) {
            RequestOtherObjectSalvoFromBottomLauncher(frenzyBananaPowerUpCount, static_cast<int>(ObjectType::FrenzyBanana));
            numOfTimesFrenzyBananaLaunched += 1;
        } else {
            PlainSalvo();
        }
    } else {
        if (!TwoTimesScoreIsOn() && numOfTimesScoreTimesTwoLaunched < kMaxPowerUpLaunchesPerKind) {
            RequestOtherObjectSalvoFromBottomLauncher(twoTimesScoreBananaPowerUpCount,
                                                      static_cast<int>(ObjectType::TwoTimesScoreBanana));
            numOfTimesScoreTimesTwoLaunched += 1;
        } else {
            PlainSalvo();
        }
    }
}

void LauncherController::RequestFruitSalvoFromBottom(int numOfFruit) {
    // One routine per fruit gives each its own random wait, which is what spreads the salvo out.
    for (int i = 0; i < numOfFruit; ++i) StartRoutine(BottomFruitWait());
}

void LauncherController::RequestOtherObjectSalvoFromBottomLauncher(int numOfOtherProjectiles, int objectType) {
    for (int i = 0; i < numOfOtherProjectiles; ++i) StartRoutine(BottomOtherWait(objectType));
}

void LauncherController::RequestFruitSalvoFromSide(int numOfFruit) {
    for (int i = 0; i < numOfFruit; ++i) StartRoutine(SideFruitWait());
}

engine::Routine LauncherController::FirstFruitLaunch(int amt) {
    co_await engine::Wait::Seconds(1);
    // This salvo bypasses ResetTimer, so it neither moves the launch timer nor counts in
    // RoundStats::salvos.
    RequestFruitSalvoFromBottom(amt);
}

void LauncherController::ChangeToRelaxSettings() {
    // Both the running countdown and the restart value are set, so the 4 s pace holds from the
    // current wait on, whether this runs before or after OnFirstFrame.
    timeBetweenLaunches = 4;
    initialTimeBetweenLaunches = 4;
    maximumSimultaneousFruitLaunches = 11;
}

void LauncherController::CancelAllObjectLaunchers() {
    // A zero clock also blocks new Arcade and Relax salvos, which need more than 1.5 s; Classic
    // does not consult the clock.
    timer->timeLeft = 0;
    StopAllRoutines();
}

FruitLauncher& LauncherController::RandomBottomLauncher() {
    // Checked before the roll, since an empty list has no valid index.
    if (bottomLaunchersScriptReference.empty())
        throw engine::MissingReferenceException("LauncherController: the scene has no bottom launcher");
    const int index = engine::Random::Range(0, static_cast<int>(bottomLaunchersScriptReference.size()));
    return *bottomLaunchersScriptReference[static_cast<size_t>(index)];
}

engine::Routine LauncherController::BottomFruitWait() {
    co_await engine::Wait::Seconds(engine::Random::Range(minWaitTime, maxWaitTime));
    // The launcher is picked after the wait, separately for each object, so several fruit of one
    // salvo can share a launcher.
    RandomBottomLauncher().LoadAndFireRandomFruit();
}

engine::Routine LauncherController::BottomOtherWait(int objectType) {
    co_await engine::Wait::Seconds(engine::Random::Range(minWaitTime, maxWaitTime));
    RandomBottomLauncher().LoadAndFireOtherObject(objectType);
}

engine::Routine LauncherController::SideFruitWait() {
    co_await engine::Wait::Seconds(engine::Random::Range(0.0f, kSideWaitMax));
    if (sideLaunchersScriptReference.empty())
        throw engine::MissingReferenceException("LauncherController: the scene has no side launcher");
    // The index is shared by all side routines, so fruit take the launchers in turn in the order
    // their waits end. With 3 launchers it runs 0, 1, 2, and a 3 wraps to 0 here before it is
    // used.
    if (cycleThruSideLaunchersForFrenzy >= static_cast<int32_t>(sideLaunchersScriptReference.size()) ||
        cycleThruSideLaunchersForFrenzy < 0)
        cycleThruSideLaunchersForFrenzy = 0;
    auto& launcher = sideLaunchersScriptReference[static_cast<size_t>(cycleThruSideLaunchersForFrenzy)];
    cycleThruSideLaunchersForFrenzy += 1;
    launcher->LoadAndFireRandomFruit();
}
