/*
 * Reads the round controller, the score variables, the cut counters and the object pools into one
 * JSON object, changing none of them. The round comes through a singleton reference that may be
 * empty, while scores and counters are static members, so a report can be built whether or not a
 * round exists.
 */
#include "content/RunReport.h"

#include <string>

#include "engine/Engine.h"
#include "game/GameController.h"
#include "game/GameVariables.h"
#include "game/ObjectPoolScript.h"
#include "game/RoundStats.h"

namespace content {

nlohmann::json GameReport() {
    const GameController* round = GameController::GameControllerInstance.Get();
    nlohmann::json powerups = nlohmann::json::object();
    // The index is cast straight to ObjectType, so the array must follow the enum's order from
    // value 0. The kind's text becomes the key.
    for (int kind = 0; kind < static_cast<int>(RoundStats::powerupsCut.size()); ++kind)
        powerups[std::string(ToString(static_cast<ObjectType>(kind)))] = RoundStats::powerupsCut[static_cast<size_t>(kind)];
    nlohmann::json pools = nlohmann::json::object();
    // The object name is the key: of two pools with the same name, only the later one's size stays
    // in the report.
    for (const ObjectPoolScript* pool : engine::FindAll<ObjectPoolScript>(true))
        pools[pool->name()] = pool->pooledObjects.size();
    // With no round the mode is an empty string and both round flags are false.
    return {
        {"mode", round ? std::string(ToString(round->gameModes)) : std::string()},
        {"round_started", round && round->gameHasStarted},
        {"round_ended", round && !round->gameIsRunning},
        {"classic_score", GameVariables::ClassicModeScore},
        {"arcade_score", GameVariables::ArcadeModeScore},
        {"relax_score", GameVariables::RelaxModeScore},
        {"best_classic", static_cast<int32_t>(GameVariables::ClassicModeHighestScore)},
        {"best_arcade", static_cast<int32_t>(GameVariables::ArcadeModeHighestScore)},
        {"best_relax", static_cast<int32_t>(GameVariables::RelaxModeHighestScore)},
        {"experience", static_cast<int32_t>(GameVariables::Experience)},
        {"level", GameVariables::Level()},
        {"misses", GameVariables::FruitMissed},
        {"cuts_by_orientation", RoundStats::cutsByOrientation},
        {"combos", RoundStats::combos},
        {"combo_bonus", RoundStats::comboBonus},
        {"bombs_cut", RoundStats::bombsCut},
        {"powerups_cut", powerups},
        {"salvos", RoundStats::salvos},
        {"pool_sizes", pools},
    };
}

}  // namespace content
