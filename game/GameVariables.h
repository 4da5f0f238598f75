#pragma once
// Process-wide game state: round scores, misses, best scores, experience and the arena
// background. The stored values are read from the preference store once, before their
// first use; the round values start at 0.
#include <cstdint>
#include <string_view>

#include "game/GameTypes.h"

namespace engine {
struct Template;
}

/// A value of GameVariables backed by the preference store: any read or write loads the
/// stored state first, so an early write can never be overwritten by a late load.
class StoredGameValue {
public:
    operator int32_t() const;
    StoredGameValue& operator=(int32_t value);
    StoredGameValue& operator+=(int32_t amount) { return *this = *this + amount; }
    StoredGameValue& operator-=(int32_t amount) { return *this = *this - amount; }
    StoredGameValue(const StoredGameValue&) = delete;
    StoredGameValue& operator=(const StoredGameValue&) = delete;

private:
    friend class GameVariables;
    constexpr StoredGameValue() = default;
    int32_t m_value = 0;
};

struct GameRoundResult {
    bool stored = false;
    GameModes mode = GameModes::Arcade;
    int32_t score = 0, best = 0;
    bool newBest = false;  // scored above the stored best
    bool levelUp = false;
};

class GameVariables {
public:
    using Stored = StoredGameValue;

    static inline int32_t FruitMissed = 0;
    static inline Stored Experience;
    static inline int32_t ArcadeModeScore = 0;
    static inline Stored ArcadeModeHighestScore;
    static inline int32_t ClassicModeScore = 0;
    static inline Stored ClassicModeHighestScore;
    static inline int32_t RelaxModeScore = 0;
    static inline Stored RelaxModeHighestScore;
    static inline Stored dojoBGNum;

    /// Experience / 500, truncating.
    static int32_t Level();
    /// Sets Experience to level x 500 (not written to the store).
    static void Level(int32_t level);

    /// The screen-fader template, or null when it is missing.
    static const engine::Template* FaderTemplate();

    /// Stores a finished round of a mode in one transaction: the mode's best score becomes the
    /// larger of the stored best and `score`, and `score` is added to the stored experience, so a
    /// kill keeps both or neither and games sharing the store never overwrite each other's
    /// experience. The fields take the stored results.
    static void StoreRoundResult(GameModes mode, int32_t score);

    /// What the last stored round brought, for the results on the game-over page.
    using RoundResult = GameRoundResult;
    static inline RoundResult LastRound;
    /// Share of the way from the current level to the next, 0 to 1.
    static float LevelProgress();

    /// Loads the stored values once; later calls do nothing.
    static void Initialise();
    /// Reads the stored values again and zeroes the round values, as at process start.
    /// For tests and for anything that switches to another preference store.
    static void Reload();

    static constexpr std::string_view kBackgroundKey = "BGint";
    static constexpr std::string_view kFaderTemplatePath = "Fader/ScreenFader";
    static constexpr int32_t kExperiencePerLevel = 500;

private:
    static inline bool s_initialised = false;
};

inline StoredGameValue::operator int32_t() const {
    GameVariables::Initialise();
    return m_value;
}

inline StoredGameValue& StoredGameValue::operator=(int32_t value) {
    GameVariables::Initialise();
    m_value = value;
    return *this;
}
