#pragma once
// The three mode scenes: one arena each, told apart by the round rules and the launch
// schedule. The values every arena shares and the values of each mode sit at the top of
// ModeScenes.cpp.
#include <array>
#include <string_view>

#include "engine/Math.h"
#include "game/GameTypes.h"

namespace engine {
class Scene;
}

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
};

const ArenaValues& Arena();
const ModeSceneValues& ModeValues(GameModes mode);

void BuildClassicModeScene(engine::Scene& scene);
void BuildArcadeModeScene(engine::Scene& scene);
void BuildRelaxModeScene(engine::Scene& scene);

}  // namespace content
