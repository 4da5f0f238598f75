#pragma once
// Counters of the running round for the run report and the tuning scripts. They only count:
// nothing in the game reads them.
#include <array>
#include <cstdint>

#include "game/GameTypes.h"

struct RoundStats {
    static inline std::array<int32_t, 4> cutsByOrientation{};
    static inline int32_t combos = 0;      // combo steps shown (counts 3 to 9)
    static inline int32_t comboBonus = 0;  // points they added
    static inline int32_t bombsCut = 0;
    static inline std::array<int32_t, 3> powerupsCut{};  // by ObjectType, bananas only
    static inline int32_t salvos = 0;

    /// Zeroed when a round controller is enabled.
    static void Reset() {
        cutsByOrientation = {};
        combos = comboBonus = bombsCut = salvos = 0;
        powerupsCut = {};
    }
};
