#pragma once
// The game's sound effects by kind; SoundManager picks the clips of a kind from its table.
#include <cstdint>

enum class SoundType : int32_t {
    Invalid = -1,
    WhooshThrow = 0,
    BombImpact = 1,
    Fail = 2,
    BombExplosion = 3,
    Click = 4,
    SlowMotion = 5,
    Grimcut = 6,
};
