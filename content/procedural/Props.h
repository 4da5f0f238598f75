#pragma once
// Bombs and power-up bananas: everything thrown that is not plain fruit.
#include <span>

#include "content/procedural/MeshData.h"

namespace content::procedural {

enum class PropKind : int { MinusTenBomb, GameOverBomb, DoubleScoreBanana, FrenzyBanana, FreezeBanana };
inline constexpr int kPropKindCount = 5;

struct PropLook {
    PropKind kind;
    const char* name;  // "bomb_minus_ten", "banana_freeze" ...
    Color accent;      // effect colour for glows, particles and flashes
    Vector3 fuseTip;   // where the spark burns, in mesh space; bananas have none (zero)
};

/// All props, indexed by PropKind.
std::span<const PropLook> PropLooks();
const PropLook& GetPropLook(PropKind kind);

/// Bombs: a unit sphere with collar and fuse, marked on the camera side (-z)
/// and the back. Bananas: about 2 units long along x, curved upwards.
MeshData MakePropMesh(PropKind kind);

}  // namespace content::procedural
