#pragma once
// Juice splatter: holds for a while, fades out over one second, then removes itself.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class MeshRenderer;
}

class SplatterFade : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> splatterQuadRenderer;
    float timeBeforeFadeStarts = 0;  // scene-set, seconds

    /// Seconds from the start of the fade to the removal.
    static constexpr float kFadeAndRemoveSeconds = 2;

protected:
    void OnFirstFrame() override;

private:
    engine::Routine Fade();
};
