#pragma once
// The fruit: a table of their looks, their whole meshes and the pre-cut piece
// sets the game spawns for each stroke orientation.
#include <array>
#include <span>

#include "content/procedural/MeshCut.h"
#include "content/procedural/MeshData.h"

namespace content::procedural {

enum class FruitKind : int { Apple, Orange, Lemon, Watermelon, Peach, Kiwi, Coconut, Pineapple };
inline constexpr int kFruitKindCount = 8;

struct FruitLook {
    FruitKind kind;
    const char* name;  // lower case, for resource names: "apple", "watermelon" ...
    Color skin;        // the dominant skin colour
    Color flesh;       // cut face
    Color juice;       // splatter and particle tint
    CapLook cap;       // bands of the cut face (flesh, rind, core)
};

/// All fruit, indexed by FruitKind.
std::span<const FruitLook> FruitLooks();
const FruitLook& GetFruitLook(FruitKind kind);

/// Whole fruit centred on the origin, about 1 unit in radius (the pineapple's
/// crown and the long fruit reach further); long fruit lie along x.
MeshData MakeFruitMesh(FruitKind kind);

/// Stroke orientations as the slicer reports them.
inline constexpr int kCutOrientationCount = 4;
/// Unit normal of the cut plane for an orientation: 0 vertical stroke (x),
/// 1 horizontal (y), 2 stroke rising to the right ((1, -1) / sqrt 2),
/// 3 stroke falling to the right ((1, 1) / sqrt 2). The plane always contains z.
Vector3 CutPlaneNormal(int orientation);

/// Two halves of one cut, in the whole fruit's frame (not re-centred), with
/// their volume centres so the game can push them apart along centre[i].
struct FruitPieces {
    std::array<MeshData, 2> halves;  // [0] on the side the normal points to, [1] behind it
    std::array<Vector3, 2> centres;
    Vector3 planeNormal;
};

/// Cuts `whole` through the origin once per orientation (indexed by orientation).
std::array<FruitPieces, kCutOrientationCount> MakePieceSets(const MeshData& whole, const CapLook& cap);
std::array<FruitPieces, kCutOrientationCount> MakeFruitPieceSets(FruitKind kind);

}  // namespace content::procedural
