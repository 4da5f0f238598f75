#pragma once
// Juice splatter: holds for a while, fades out over one second, then removes itself.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/render/Material.h"

namespace engine {
class MeshRenderer;
}

class SplatterFade : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> splatterQuadRenderer;
    float timeBeforeFadeStarts = 0;  // scene-set, seconds
    /// Silhouettes to pick from each time the splatter shows, so no two cuts look stamped;
    /// empty keeps the quad's own material.
    std::vector<engine::MaterialPtr> shapes;

    /// Seconds from the start of the fade to the removal.
    static constexpr float kFadeAndRemoveSeconds = 2;

    /// Starts the hold and fade; a pooled copy runs it again on each reuse.
    void Begin();
    void Rearm() { m_begun = false; }
    /// Shows the i-th silhouette (wrapping) until the next pick; for a parked copy.
    void WearLook(size_t i);

protected:
    void OnActivate() override;
    void OnFirstFrame() override { Begin(); }

private:
    engine::Routine Fade();
    bool m_begun = false;
};
