#pragma once
// The templates of what a round throws and what a cut leaves behind: fruit with their four
// piece sets, juice splatter and particle burst; the two bombs with debris and explosions;
// the three power-up bananas with their bursts.
//
// Names: "Fruit/Apple", "Fruit/Apple/Pieces/0".."3", "Fruit/Apple/Slice/0".."3",
// "Fruit/Apple/Burst"; "Bomb/MinusTen", "Bomb/GameOver" with ".../Debris" and ".../Explosion";
// "Banana/TwoTimesScore", "Banana/Frenzy", "Banana/Freeze" with ".../Burst".
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/procedural/FruitMeshes.h"
#include "engine/audio/Audio.h"
#include "engine/render/Mesh.h"
#include "game/GameTypes.h"

namespace engine {
class SceneObject;
}

namespace content {

/// Radius of a whole fruit in the arena, world units: wider than the blade's 5-unit ray step,
/// so a stroke straight through a fruit always cuts it.
inline constexpr float kFruitRadius = 3.0f;
inline constexpr float kBombRadius = 3.0f;
/// Half the length of a banana.
inline constexpr float kBananaHalfLength = 3.5f;
/// Seconds before juice splatter starts to fade (it is gone one second later).
inline constexpr float kSplatterHoldSeconds = 1.5f;
/// Juice silhouettes every fruit picks from, one per cut.
inline constexpr int kSplatterShapes = 3;
/// Seconds cut pieces and debris stay.
inline constexpr float kPieceLifetimeSeconds = 3.0f;

/// Registers every gameplay template with the running engine.
void RegisterGameplayTemplates();

/// The fruit templates a launcher's pools use, one per fruit kind.
std::vector<std::string> FruitTemplateNames();
/// The template name of a launched kind that is not fruit ("Bomb/MinusTen" ...).
std::string OtherTemplateName(ObjectType type);

std::string FruitTemplateName(procedural::FruitKind kind);
std::string FruitPiecesTemplateName(procedural::FruitKind kind, int orientation);
std::string FruitSliceTemplateName(procedural::FruitKind kind, int orientation);
std::string FruitBurstTemplateName(procedural::FruitKind kind);
/// How many copies of each cut effect a scene makes at load: per fruit kind and cut orientation
/// for pieces and splatters, per fruit kind for bursts, per bomb for its debris and explosion.
struct CutEffectWarmth {
    int fruitPieces = 0, fruitSlice = 0, fruitBurst = 0;
    int minusTenBomb = 0, gameOverBomb = 0, bananaBurst = 0;
};
/// Every cut effect (pieces, splatters, bursts, bomb debris) with how many to keep made.
std::vector<std::pair<std::string, int>> CutEffectWarmCounts(const CutEffectWarmth& warmth);

/// Gives `root` a fruit's look and cut behaviour: mesh, DestroyFruit with its piece sets,
/// splatter, burst and splat sounds. The caller adds the body and collider (the round's
/// fruit fly, the menu's stand still); the templates must be registered.
void FillFruit(engine::SceneObject& root, procedural::FruitKind kind, bool inGameScene);
/// Radius of a fruit's collider.
float FruitColliderRadius(procedural::FruitKind kind);

/// Make a fruit's, or every launched kind's, meshes ahead of their first use, as plain data
/// (from the disk cache or generated). Any thread.
void PregenerateFruit(procedural::FruitKind kind);
void PregenerateThrownAssets();
/// Turns one kind made ahead into engine meshes; false when none is waiting. Main thread.
bool TakeThrownMadeAhead();

// Generated once per process and shared by every scene.
const std::vector<engine::AudioClipPtr>& SplatClips();
const std::vector<engine::AudioClipPtr>& SwipeClips();
engine::TexturePtr BladeTrailTexture();

}  // namespace content
