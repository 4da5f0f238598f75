/*
 * Mirrors the saved values in memory and settles a finished round. StoreRoundResult writes to the
 * preference store, while assigning to Experience or a best score changes memory only, so Reload
 * discards it.
 */
#include "game/GameVariables.h"

#include <algorithm>

#include "engine/Preferences.h"
#include "engine/Templates.h"
#include "game/Tags.h"

int32_t GameVariables::Level() { return Experience / kExperiencePerLevel; }

void GameVariables::Level(int32_t level) { Experience = level * kExperiencePerLevel; }

const engine::Template* GameVariables::FaderTemplate() {
    // Templates belong to the running engine, so the look-up is not cached across engines.
    return engine::Templates::Find(kFaderTemplatePath);
}

void GameVariables::StoreRoundResult(GameModes mode, int32_t score) {
    // The code below reads m_value directly, which skips the loading done by the conversion
    // operator.
    Initialise();
    Stored* best = &ArcadeModeHighestScore;
    std::string_view bestKey = Tags::highestArcadeScore;
    if (mode == GameModes::Classic) {
        best = &ClassicModeHighestScore;
        bestKey = Tags::highestClassicScore;
    } else if (mode == GameModes::Relax) {
        best = &RelaxModeHighestScore;
        bestKey = Tags::highestRelaxScore;
    }
    // Both old values are taken before the update overwrites them. With best 120, experience 480
    // and score 130, the best becomes 130 and experience 610, so newBest and levelUp (0 to 1) are
    // both true.
    const int32_t bestBefore = best->m_value;
    const int32_t levelBefore = Level();
    using Kind = engine::Preferences::IntChange::Kind;
    engine::Preferences::IntChange changes[] = {{bestKey, Kind::Max, score}, {Tags::experience, Kind::Add, score}};
    engine::Preferences::Update(changes);
    // Results are read by position, so the order of changes matters.
    best->m_value = changes[0].result;
    Experience.m_value = changes[1].result;
    LastRound = {.stored = true, .mode = mode, .score = score, .best = best->m_value,
                 .newBest = score > bestBefore && score > 0, .levelUp = Level() > levelBefore};
}

float GameVariables::LevelProgress() {
    const int32_t into = Experience % kExperiencePerLevel;
    // Experience 740 gives 240 / 500 = 0.48; a negative remainder counts as 0.
    return static_cast<float>(std::max(0, into)) / static_cast<float>(kExperiencePerLevel);
}

void GameVariables::Initialise() {
    if (s_initialised) return;
    s_initialised = true;
    Experience.m_value = engine::Preferences::GetInt(Tags::experience, 0);
    ArcadeModeHighestScore.m_value = engine::Preferences::GetInt(Tags::highestArcadeScore, 0);
    ClassicModeHighestScore.m_value = engine::Preferences::GetInt(Tags::highestClassicScore, 0);
    RelaxModeHighestScore.m_value = engine::Preferences::GetInt(Tags::highestRelaxScore, 0);
    dojoBGNum.m_value = engine::Preferences::GetInt(kBackgroundKey, 0);
}

void GameVariables::Reload() {
    FruitMissed = 0;
    ArcadeModeScore = 0;
    ClassicModeScore = 0;
    RelaxModeScore = 0;
    // Without clearing the flag, Initialise would return at once and keep the old values.
    s_initialised = false;
    Initialise();
}
