#pragma once
// The three mode scenes: one arena each, told apart by the round rules and the launch
// schedule. The values every arena shares and the values of each mode sit at the top of
// ModeScenes.cpp.
#include <array>
#include <string_view>
#include <vector>

#include "content/templates/GameplayTemplates.h"
#include "engine/Math.h"
#include "game/GameTypes.h"

namespace engine {
class Scene;
class SceneObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace content {

/// A launcher's place and its throw: speed factor and the sideways part of the direction.
struct LauncherValues {
    engine::Vector3 position;
    float angleZ;  // degrees; turns the launcher's up (its throw) towards the arena
    float forceMin, forceMax;
    float minXValue, maxXValue;
};

/// What the arenas of the three modes share.
struct ArenaValues {
    engine::Vector3 gravity;
    float arenaPlaneZ;
    engine::Vector3 boundaryCentre, boundarySize;
    std::array<LauncherValues, 5> bottomLaunchers;
    std::array<LauncherValues, 2> sideLaunchers;
    int fruitPoolSize, bananaPoolSize, bombPoolSize;
    /// Height of the miss markers as a share of the screen height.
    float missMarkerHeight;
};

/// What differs between the modes.
struct ModeSceneValues {
    GameModes mode;
    float waitForMenuAtEnd;
    // Launch schedule.
    float timeBetweenLaunches, minWaitTime, maxWaitTime;
    int bottomLauncherSalvoAmount, maximumSimultaneousFruitLaunches, resetFruitLauncherAmount;
    int BombSalvoAmount, maxBombSalvoAmt;
    int powerUpSalvoAmount, freezeBananaPowerUpCount, frenzyBananaPowerUpCount, twoTimesScoreBananaPowerUpCount;
    int sideLauncherSalvoAmount;
    // Round-start texts: when the start word shrinks away.
    float goTextDelay;
    // What the pools make at load (fruit and bombs per kind, at least the arena's pool sizes),
    // so that a round never makes a copy in play: the most out at once over 25 autoplayed
    // rounds going for bombs (bench_round with POMVANDER_POOL_PEAKS=1), plus one.
    int warmFruit, warmBombs;
    CutEffectWarmth warmEffects;
};

/// How the round clock looks and when it flashes, alike in every mode.
struct ClockValues {
    float flashesBelow;     // seconds left
    float flashHalfPeriod;  // seconds in each colour
    engine::Color color, flashColor;
};

const ArenaValues& Arena();
const ModeSceneValues& ModeValues(GameModes mode);
const ClockValues& RoundClock();

/// The HUD parts the round controller writes to.
struct RoundHud {
    engine::ui::Text* clock = nullptr;
    std::array<engine::ui::Text*, 3> scores{};  // Classic, Arcade, Relax
    std::array<engine::ui::Text*, 3> bests{};
    std::vector<engine::SceneObject*> blue, red;  // Classic's lives left and lives lost
    engine::SceneObject* panel = nullptr;         // shown at game over
};

/// The round's own object, as every mode scene has it: the clock, the launch schedule and the
/// round controller (in that order, so that each frame the clock steps before the controller
/// reads it), wired to the HUD and to the blade the controller hides at the end.
engine::SceneObject& AddRound(engine::Scene& scene, const ModeSceneValues& values, const RoundHud& hud,
                              engine::SceneObject& slicer);

void BuildClassicModeScene(engine::Scene& scene);
void BuildArcadeModeScene(engine::Scene& scene);
void BuildRelaxModeScene(engine::Scene& scene);

}  // namespace content
