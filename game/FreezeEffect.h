#pragma once
// Freeze: a banner, a frost border, snow and game time at half speed for a while.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class SceneObject;
class Sprite;
}  // namespace engine

class FreezeEffect : public engine::Component {
public:
    /// The freeze created last (the pause menu restores its slower time scale).
    static inline engine::Ref<FreezeEffect> instance;

    bool freezeEffectIsOn = false;
    engine::Ref<engine::SceneObject> snowEffect;                           // scene-set, snow particles
    std::vector<engine::Ref<engine::Sprite>> freezeScreenSprites;  // scene-set, [0] banner, [1] frost border
    float textFadeInSpeed = 0;       // scene-set, seconds
    float textFadeOutSpeed = 0;      // scene-set, seconds
    float textFreezeDuration = 0;    // scene-set, seconds before the banner fades out
    float borderFadeInSpeed = 0;     // scene-set, seconds
    float borderFadeOutSpeed = 0;    // scene-set, seconds
    float borderFreezeDuration = 0;  // scene-set, seconds before the border fades out

    /// Game time scale while the freeze is on.
    static constexpr float kSlowTimeScale = 0.5f;

    void StartEffect();
    /// Schedules the fade-outs of the banner and the border.
    void EndEffect();
    void StartSnowEffect();
    void StartTimeSlowdownEffect();
    void EndSnowEffect();
    void EndTimeSlowDownEffect();

protected:
    void OnCreate() override;

private:
    engine::Routine Fade(engine::Ref<engine::Sprite> sprite, float delay, float target, float duration);
    engine::Ref<engine::Sprite> Sprite(size_t index) const;
};
