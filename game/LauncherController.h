#pragma once
// The launch schedule of a round: a launch timer that, each time it runs out, rolls a salvo
// by mode, clock, misses and active power-ups, and fires it staggered from the launchers.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "game/GameTypes.h"

namespace engine {
class SceneObject;
}

class CountdownTimer;
class FruitLauncher;
class FreezeEffect;
class FrenzyEffect;
class TwoTimesScoreEffect;

class LauncherController : public engine::Component {
public:
    /// The scheduler created last.
    static inline engine::Ref<LauncherController> LaunchControllerInstance;

    std::vector<engine::Ref<engine::SceneObject>> bottomFruitLaunchers;
    std::vector<engine::Ref<engine::SceneObject>> sideFruitLaunchers;
    std::vector<engine::Ref<FruitLauncher>> bottomLaunchersScriptReference;
    std::vector<engine::Ref<FruitLauncher>> sideLaunchersScriptReference;
    int32_t bottomLauncherSalvoAmount = 0;         // scene-set; grows
    int32_t sideLauncherSalvoAmount = 0;           // scene-set
    float minWaitTime = 0, maxWaitTime = 0;        // scene-set: per-object wait of bottom salvos
    float timeBetweenLaunches = 0;                 // scene-set; counts down
    float initialTimeBetweenLaunches = 0;
    int32_t maximumSimultaneousFruitLaunches = 0;  // scene-set
    int32_t resetFruitLauncherAmount = 0;          // scene-set
    int32_t BombSalvoAmount = 0;                   // scene-set; grows
    int32_t maxBombSalvoAmt = 0;                   // scene-set
    int32_t powerUpSalvoAmount = 0;                // scene-set
    int32_t freezeBananaPowerUpCount = 0;          // scene-set
    int32_t frenzyBananaPowerUpCount = 0;          // scene-set
    int32_t twoTimesScoreBananaPowerUpCount = 0;   // scene-set
    engine::Ref<CountdownTimer> timer;
    engine::Ref<FreezeEffect> freezeEffectReference;
    engine::Ref<FrenzyEffect> frenzyEffectReference;
    engine::Ref<TwoTimesScoreEffect> twoTimesScoreEffectReference;
    int32_t cycleThruSideLaunchersForFrenzy = 0;
    int32_t numOfTimesFreezeBananaLaunched = 0;
    int32_t numOfTimesFrenzyBananaLaunched = 0;
    int32_t numOfTimesScoreTimesTwoLaunched = 0;

    /// No salvo starts while the clock shows this much or less.
    static constexpr float kMinClockForSalvo = 1.5f;
    /// Power-ups come only while the clock is below this.
    static constexpr float kMaxClockForPowerUps = 40;
    static constexpr int32_t kMaxPowerUpLaunchesPerKind = 2;
    static constexpr float kSideWaitMax = 5;

    /// The per-frame step, called by the round controller while the round runs.
    void ReduceLaunchTimersAndLaunchObjects();
    void RequestFruitSalvoFromBottom(int numOfFruit);
    void RequestOtherObjectSalvoFromBottomLauncher(int numOfOtherProjectiles, int objectType);
    void RequestFruitSalvoFromSide(int numOfFruit);
    /// Waits 1 s, then a bottom fruit salvo of amt.
    engine::Routine FirstFruitLaunch(int amt);
    void ChangeToRelaxSettings();
    /// Zeroes the clock and drops every pending launch.
    void CancelAllObjectLaunchers();

    bool FreezeIsOn() const;
    bool FrenzyIsOn() const;
    bool TwoTimesScoreIsOn() const;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void PlainSalvo();
    void ResetTimer();
    void BumpBombs();
    void PowerUpChoice();
    FruitLauncher& RandomBottomLauncher();
    engine::Routine BottomFruitWait();
    engine::Routine BottomOtherWait(int objectType);
    engine::Routine SideFruitWait();
};
