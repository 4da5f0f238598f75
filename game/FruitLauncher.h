#pragma once
// One launcher: takes a free object from a pool, puts it at the launcher and throws it.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/audio/Audio.h"

namespace engine {
class SceneObject;
}

class ObjectPoolScript;

class FruitLauncher : public engine::Component {
public:
    float forceMin = 0, forceMax = 0;    // scene-set: range of the launch speed
    float minXValue = 0, maxXValue = 0;  // scene-set: range of the sideways part of the direction
    float force = 0;                     // speed of the latest launch
    engine::Ref<engine::SceneObject> fruitPoolHolder;
    std::vector<engine::Ref<ObjectPoolScript>> fruitPoolScripts;
    engine::Ref<engine::SceneObject> otherPoolHolder;
    /// Indexed by ObjectType.
    std::vector<engine::Ref<ObjectPoolScript>> bombAndPowerUpPoolScripts;
    engine::AudioClipPtr cannonThud;     // scene-set; only its presence matters
    bool useAudioClip = false;

    /// Bomb spin about z, in the units of a torque impulse.
    static constexpr float kBombTorqueMin = 15, kBombTorqueMax = 45;
    /// Largest random spin of a fruit about each axis, degrees per second.
    static constexpr float kFruitSpinDegrees = 360;
    static constexpr engine::Vector3 kThrowSoundPoint{0, 0, -80};

    void LoadAndFireRandomFruit();
    void LoadAndFireOtherObject(int type);
    /// Takes a free fruit of a random kind, placed at the launcher and active; null if none.
    engine::SceneObject* RetrieveFruitFromPool();
    /// Takes a free object of that ObjectType, placed at the launcher and active; null if none.
    engine::SceneObject* RetrieveOtherFromPool(int type);
    void PoolReferenceSetup();

protected:
    void OnFirstFrame() override;

private:
    /// The launch velocity of this shot; also sets `force`.
    engine::Vector3 RollLaunchVelocity();
};
