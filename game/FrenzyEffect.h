#pragma once
// Frenzy: colour flashes, a banner, particles and two side salvos of extra fruit, one at
// once and one when the banner starts to fade out.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class SceneObject;
class Sprite;
}  // namespace engine

class FrenzyEffect : public engine::Component {
public:
    bool frenzyEffectIsOn = false;
    engine::Ref<engine::SceneObject> frenzyParticleSystem;                 // scene-set
    std::vector<engine::Color> randomBgColorsForFrenzyMode;                // scene-set, cycled in order
    engine::Color startAndEndColor;                                        // scene-set
    engine::Ref<engine::Sprite> changingColorSprite;               // scene-set
    std::vector<engine::Ref<engine::Sprite>> frenzyScreenSprites;  // scene-set, [0]: the banner
    float textFadeInSpeed = 0;     // scene-set, seconds
    float textFadeOutSpeed = 0;    // scene-set, seconds
    float textFreezeDuration = 0;  // scene-set, seconds before the banner fades out
    float psDuration = 0;          // scene-set, seconds
    int32_t backgroundColorCount = 0;  // next colour; carries over to the next frenzy
    int32_t loopThruColorAmt = 0;      // scene-set, colour steps per frenzy (fewer with the calm switch)

    /// Seconds between colour steps: large-area flashing stays under three changes a second.
    static constexpr float kColorStepSeconds = 0.35f;
    /// Highest tint alpha, which bounds how far one step can swing the arena's brightness.
    static constexpr float kMaxTintAlpha = 0.3f;
    /// With the player's "reduce flashing and shake" switch on: slower and fainter still.
    static constexpr float kCalmColorStepSeconds = 0.8f;
    static constexpr float kCalmMaxTintAlpha = 0.12f;

    void StartEffect();
    /// Schedules the banner's fade-out (and with it the second side salvo).
    void EndEffect();
    void StartFrenzyParticleEffect();
    void EndFrenzyParticleEffect();

protected:
    void OnCreate() override;

private:
    engine::Routine CycleColors(int32_t steps, float step, float maxAlpha);
    engine::Routine SalvoAndFade(engine::Ref<engine::Sprite> sprite, float delay, float target, float duration);
    engine::Ref<engine::Sprite> Banner() const;
};
