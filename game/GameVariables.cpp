#include "game/GameVariables.h"

#include "engine/Preferences.h"
#include "engine/Templates.h"
#include "game/Tags.h"

int32_t GameVariables::Level() { return Experience / kExperiencePerLevel; }

void GameVariables::Level(int32_t level) { Experience = level * kExperiencePerLevel; }

const engine::Template* GameVariables::FaderTemplate() {
    // Templates belong to the running engine, so the look-up is not cached across engines.
    return engine::Templates::Find(kFaderTemplatePath);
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
    s_initialised = false;
    Initialise();
}
