/*
 * Carries out the cut of a bomb or banana. ActivateDestructionPerObjecType checks the kind, counts
 * it in RoundStats and calls the one handler for it. The bananas start an effect found in the
 * scene; the bombs lower the score or end the game, then shake the camera and push fruit away.
 * Each handler switches the object off rather than destroying it, so the references looked up once
 * in OnCreate serve it again on reuse. A missing reference or template skips just its own part.
 */
#include "game/DestroyBombOrPowerUp.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/CutEffectPool.h"
#include "game/FreezeEffect.h"
#include "game/FrenzyEffect.h"
#include "game/GameController.h"
#include "game/GameVariables.h"
#include "game/RoundStats.h"
#include "game/Tags.h"
#include "game/TwoTimesScoreEffect.h"
#include "shell/ChromaticAberration.h"
#include "shell/SimpleCameraShake.h"
#include "shell/SoundManager.h"

namespace {

// Null both when no object bears the tag and when the one found lacks the component; the result is
// stored and tested before each use.
template <class T>
T* ComponentOnTagged(std::string_view tag) {
    engine::SceneObject* holder = engine::FindByTag(tag);
    return holder ? holder->Get<T>() : nullptr;
}

void PlayGameSound(SoundType type) {
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound(type, 1.0f, engine::Vector3(0));
}

}  // namespace

void DestroyBombOrPowerUp::OnCreate() {
    thisGameObject = sceneObject();
    m_blastHits.reserve(kBlastRoom);
    freezeEffect = ComponentOnTagged<FreezeEffect>(Tags::freezeEffectGameObjectTag);
    frenzyEffect = ComponentOnTagged<FrenzyEffect>(Tags::frenzyEffectGameObjectTag);
    twoTimesScoreEffect = ComponentOnTagged<TwoTimesScoreEffect>(Tags::twoTimesScoreEffectGameObjectTag);
    if (engine::Camera* camera = engine::Camera::Primary()) {
        chroma = camera->Get<ChromaticAberration>();
        shake = camera->Get<SimpleCameraShake>();
    }
}

void DestroyBombOrPowerUp::ActivateDestructionPerObjecType() {
    // The upper bound below relies on GameOverBomb being the last enumerator: a kind added after
    // it would be turned away.
    const auto kind = static_cast<int32_t>(oType);
    // A kind outside the enumeration (a bad scene value) does nothing at all.
    if (kind < 0 || kind > static_cast<int32_t>(ObjectType::GameOverBomb)) return;
    // Both bombs share one counter, while each banana has its own slot, indexed by its
    // enumerator's value; at() throws if that value lies outside the table.
    if (oType == ObjectType::MinusTenBomb || oType == ObjectType::GameOverBomb)
        ++RoundStats::bombsCut;
    else
        ++RoundStats::powerupsCut.at(static_cast<size_t>(kind));
    switch (oType) {
        case ObjectType::TwoTimesScoreBanana: TwoTimesScoreBananaDestroy(); break;
        case ObjectType::FrenzyBanana: FenzyBananaDestroy(); break;
        case ObjectType::FreezeBanana: FreezeBananaDestroy(); break;
        case ObjectType::MinusTenBomb: MinusTenPointsBombDestroy(); break;
        case ObjectType::GameOverBomb: GameOverBombDestroy(); break;
    }
}

void DestroyBombOrPowerUp::TwoTimesScoreBananaDestroy() {
    if (TwoTimesScoreEffect* effect = twoTimesScoreEffect.Get()) effect->StartEffect();
    SpawnParticles(twoTimesScoreParticleEffect);
    Deactivate();
}

void DestroyBombOrPowerUp::FenzyBananaDestroy() {
    if (FrenzyEffect* effect = frenzyEffect.Get()) effect->StartEffect();
    SpawnParticles(frenzyParticleEffect);
    Deactivate();
    PlayGameSound(SoundType::SlowMotion);
}

void DestroyBombOrPowerUp::FreezeBananaDestroy() {
    if (FreezeEffect* effect = freezeEffect.Get()) effect->StartEffect();
    SpawnParticles(freezeParticleEffect);
    Deactivate();
    PlayGameSound(SoundType::SlowMotion);
}

void DestroyBombOrPowerUp::MinusTenPointsBombDestroy() {
    const int32_t score = GameVariables::ArcadeModeScore;
    // A score of 25 becomes 15; 10 or less becomes 0, so the penalty never leaves a negative
    // score.
    GameVariables::ArcadeModeScore = score <= kMinusTenPenalty ? 0 : score - kMinusTenPenalty;
    Spawn(minusTenBombGibs, transform().Position());
    SpawnParticles(minusTenParticleEffect);
    Shake(-1);
    if (ChromaticAberration* fringe = chroma.Get()) fringe->StartAberration();
    ExplosionBlastForce();
    Deactivate();
}

void DestroyBombOrPowerUp::GameOverBombDestroy() {
    PlayGameSound(SoundType::BombImpact);
    if (GameController* round = GameController::GameControllerInstance.Get()) round->TakeFruitAndEndGame();
    Spawn(gameOverBombGibs, transform().Position());
    SpawnParticles(gameOverBombParticleEffect);
    Shake(kGameOverShakeSeconds);
    if (ChromaticAberration* fringe = chroma.Get()) fringe->StartAberration();
    ExplosionBlastForce();
    Deactivate();
}

void DestroyBombOrPowerUp::ExplosionBlastForce() {
    const engine::Vector3 centre = transform().Position();
    engine::Physics::SphereOverlap(centre, kBlastRadius, m_blastHits);
    for (engine::Collider* hit : m_blastHits) {
        engine::SceneObject& object = hit->sceneObject();
        if (!object.HasTag(Tags::fruitTag)) continue;
        engine::RigidBody* body = object.Get<engine::RigidBody>();
        if (!body) continue;
        // The offset is not normalised, so its length sets the force: a fruit 10 units away gets
        // an impulse of 30, one 40 units away gets 120, and one exactly at the centre gets none.
        body->ApplyImpulse(kBlastStrength * (object.transform().Position() - centre));
        // A separate random turn for each fruit, so that they do not all tumble alike.
        body->ApplyTorqueImpulse(engine::Random::PointInBall());
    }
}

void DestroyBombOrPowerUp::Spawn(const engine::Template* t, const engine::Vector3& at) const {
    if (t) CutEffectPool::Spawn(*t, at, engine::kIdentityRotation);
}

void DestroyBombOrPowerUp::SpawnParticles(const engine::Template* t) const {
    // Smaller z is nearer the camera, so an object at z 0 gets its burst at z -20, in front of it.
    Spawn(t, transform().Position() - engine::Vector3(0, 0, kParticleLift));
}

void DestroyBombOrPowerUp::Shake(float duration) const {
    if (SimpleCameraShake* camera = shake.Get()) camera->StartShake(duration);
}

void DestroyBombOrPowerUp::Deactivate() { thisGameObject->SetActive(false); }
