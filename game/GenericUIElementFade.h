#pragma once
// The round-start texts: the length of a timed round and the start word, shrunk away.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Transform;
namespace ui {
class Text;
}
}  // namespace engine

class GenericUIElementFade : public engine::Component {
public:
    engine::Ref<engine::ui::Text> m_timerText;  // scene-set, the round length
    engine::Ref<engine::ui::Text> m_goText;     // scene-set, the start word
    float fadeOutDelayTime = 0;                 // scene-set, seconds before the round length shrinks
    float fadeOutCompletedValue = 0;            // scene-set, its final scale
    float fadeOutSpeed = 0;                     // scene-set, seconds the shrink takes
    float fadeOutDelayTimeForGoText = 0;        // scene-set, the same for the start word
    float fadeOutCompletedValueForGoText = 0;
    float fadeOutSpeedForGoText = 0;

    /// Shrinks the round length and the start word.
    void FadeOutImages();
    void FadeOutGoImageOnly();
    /// Routine: after `initFadeDelay` seconds, moves tm's uniform scale towards `aValue` over
    /// `aTime` seconds (each step from the scale reached so far); 0.1 or less snaps to 0.
    engine::Routine FadeRoundStartText(engine::Transform& tm, float initFadeDelay, float aValue, float aTime);

protected:
    void OnFirstFrame() override;
};
