#pragma once
// The cut of a bomb or power-up banana: the kind's effect, its debris and particles, then
// the object goes back to its pool.
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "game/GameTypes.h"

namespace engine {
struct Template;
class Collider;
class SceneObject;
}  // namespace engine

class FreezeEffect;
class FrenzyEffect;
class TwoTimesScoreEffect;
class ChromaticAberration;
class SimpleCameraShake;

class DestroyBombOrPowerUp : public engine::Component {
public:
    /// Scene tag of every bomb and banana.
    static constexpr std::string_view kBombOrPowerUpTag = "BombOrPowerUp";

    ObjectType oType = ObjectType::TwoTimesScoreBanana;  // scene-set, per template
    engine::Ref<engine::SceneObject> thisGameObject;
    engine::Ref<FreezeEffect> freezeEffect;
    engine::Ref<FrenzyEffect> frenzyEffect;
    engine::Ref<TwoTimesScoreEffect> twoTimesScoreEffect;
    const engine::Template* minusTenBombGibs = nullptr;             // scene-set
    const engine::Template* gameOverBombGibs = nullptr;             // scene-set
    const engine::Template* twoTimesScoreParticleEffect = nullptr;  // scene-set
    const engine::Template* frenzyParticleEffect = nullptr;         // scene-set
    const engine::Template* freezeParticleEffect = nullptr;         // scene-set
    const engine::Template* minusTenParticleEffect = nullptr;       // scene-set
    const engine::Template* gameOverBombParticleEffect = nullptr;   // scene-set
    engine::Ref<ChromaticAberration> chroma;
    engine::Ref<SimpleCameraShake> shake;

    /// Points a minus-ten bomb takes (the score stops at 0).
    static constexpr int32_t kMinusTenPenalty = 10;
    /// Reach of a bomb's blast, world units.
    static constexpr float kBlastRadius = 48;
    /// Impulse per unit of distance from the bomb.
    static constexpr float kBlastStrength = 3;
    /// Particle bursts sit this far towards the camera.
    static constexpr float kParticleLift = 20;
    static constexpr float kGameOverShakeSeconds = 3;

    /// The cut, by kind.
    void ActivateDestructionPerObjecType();
    void TwoTimesScoreBananaDestroy();
    void FenzyBananaDestroy();
    void FreezeBananaDestroy();
    void MinusTenPointsBombDestroy();
    void GameOverBombDestroy();
    /// Pushes every fruit within kBlastRadius away, harder the farther it is.
    void ExplosionBlastForce();

protected:
    void OnCreate() override;

private:
    void Spawn(const engine::Template* t, const engine::Vector3& at) const;
    void SpawnParticles(const engine::Template* t) const;
    void Shake(float duration) const;
    void Deactivate();
    static constexpr size_t kBlastRoom = 256;    // a blast over a busy arena finds no more than this
    std::vector<engine::Collider*> m_blastHits;  // reused by every blast
};
