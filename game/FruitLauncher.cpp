/*
 * Throws pooled objects into the arena. The pools are looked up by tag on the first frame; after
 * that each shot rolls a velocity, takes an object from a pool, places and activates it at the
 * launcher and then sets its body moving. Fruit comes from a random pool and spins about all axes,
 * while other objects are picked by type and only bombs are given a spin. A shot that finds no
 * object is dropped.
 */
#include "game/FruitLauncher.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"
#include "game/ObjectPoolScript.h"
#include "game/Tags.h"
#include "shell/SoundManager.h"

namespace {
void CollectPools(std::string_view tag, engine::Ref<engine::SceneObject>& holder,
                  std::vector<engine::Ref<ObjectPoolScript>>& pools) {
    holder = engine::FindByTag(tag);
    // Emptied before the holder is checked, so a repeated setup neither doubles the pools nor
    // keeps old ones when the holder is gone.
    pools.clear();
    if (!holder) {
        engine::Log::Warning("FruitLauncher: no object tagged " + std::string(tag));
        return;
    }
    std::vector<ObjectPoolScript*> found;
    holder->GetAllInChildren(found, true);
    // The order found here becomes the index. For bombs and power-ups it has to match ObjectType,
    // or a launch takes the wrong kind of object.
    for (ObjectPoolScript* pool : found) pools.emplace_back(pool);
}
}  // namespace

void FruitLauncher::OnFirstFrame() {
    PoolReferenceSetup();
    useAudioClip = cannonThud != nullptr;
}

void FruitLauncher::PoolReferenceSetup() {
    CollectPools(Tags::FruitPools, fruitPoolHolder, fruitPoolScripts);
    CollectPools(Tags::OtherPools, otherPoolHolder, bombAndPowerUpPoolScripts);
}

engine::Vector3 FruitLauncher::RollLaunchVelocity() {
    force = engine::Random::Range(forceMin, forceMax);
    // The direction is not normalised, so the sideways part adds speed: x = 0.5 with force 10
    // gives (5, 10, 0) before rotation, a speed of about 11.2.
    const engine::Vector3 direction(engine::Random::Range(minXValue, maxXValue), 1, 0);
    return transform().Rotation() * direction * force;
}

engine::SceneObject* FruitLauncher::RetrieveFruitFromPool() {
    if (fruitPoolScripts.empty()) return nullptr;
    // The kind is settled before asking for an object; if that pool has none to give, no other
    // pool is tried.
    const int kind = engine::Random::Range(0, static_cast<int>(fruitPoolScripts.size()));
    engine::SceneObject* fruit = fruitPoolScripts[static_cast<size_t>(kind)]->GetPooledObject();
    if (!fruit) return nullptr;
    // Fruit starts unrotated, whereas RetrieveOtherFromPool takes over the launcher's rotation.
    // The pose is set before activation so that the object does not come alive at its old place.
    fruit->transform().SetPose(transform().Position(), engine::kIdentityRotation);
    fruit->SetActive(true);
    return fruit;
}

engine::SceneObject* FruitLauncher::RetrieveOtherFromPool(int type) {
    if (type < 0 || static_cast<size_t>(type) >= bombAndPowerUpPoolScripts.size()) {
        engine::Log::Warning("FruitLauncher " + name() + ": no pool for object type " + std::to_string(type));
        return nullptr;
    }
    engine::SceneObject* other = bombAndPowerUpPoolScripts[static_cast<size_t>(type)]->GetPooledObject();
    if (!other) return nullptr;
    other->transform().SetPose(transform().Position(), transform().Rotation());
    other->SetActive(true);
    return other;
}

void FruitLauncher::LoadAndFireRandomFruit() {
    // Rolled before the pool is asked, so force changes even when no fruit is available.
    const engine::Vector3 velocity = RollLaunchVelocity();
    engine::SceneObject* fruit = RetrieveFruitFromPool();
    if (!fruit) return;
    if (auto* body = fruit->Get<engine::RigidBody>()) {
        body->SetVelocity(velocity);
        const engine::Vector3 spin(engine::Random::Unit(), engine::Random::Unit(), engine::Random::Unit());
        // The spin is given in degrees per second; the physics takes radians.
        body->SetSpin(spin * kFruitSpinDegrees * engine::kDeg2Rad);
    }
    if (useAudioClip) {
        if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundType::WhooshThrow, 1.0f, kThrowSoundPoint);
    }
}

void FruitLauncher::LoadAndFireOtherObject(int type) {
    const engine::Vector3 velocity = RollLaunchVelocity();
    engine::SceneObject* other = RetrieveOtherFromPool(type);
    if (!other) return;
    auto* body = other->Get<engine::RigidBody>();
    if (!body) return;
    body->SetVelocity(velocity);
    if (type == static_cast<int>(ObjectType::MinusTenBomb) || type == static_cast<int>(ObjectType::GameOverBomb)) {
        // Sign and size are drawn separately, which gives a torque from -45 to -15 or from 15 to
        // 45 and never a barely visible spin near zero.
        const float sign = engine::Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
        const float magnitude = engine::Random::Range(kBombTorqueMin, kBombTorqueMax);
        // A recycled bomb keeps the spin of its last flight; without clearing it the new
        // impulse could cancel it and the bomb would fly without spinning.
        body->SetSpin(engine::Vector3(0));
        body->ApplyTorqueImpulse(engine::Vector3(0, 0, sign * magnitude));
    }
}
