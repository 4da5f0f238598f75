#include "shell/PointerGate.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/EventDispatch.h"
#include "shell/FadeOutScreen.h"
#include "shell/ScreenFaderSingleton.h"

namespace PointerGate {

float CoverAlpha() {
    float alpha = 0;
    // Found, never created: asking must not bring an overlay into being.
    if (const FadeOutScreen* fader = engine::FindFirst<FadeOutScreen>(); fader && fader->m_fadeOutTexture)
        alpha = std::max(alpha, fader->m_fAlpha);
    if (const ScreenFaderSingleton* fader = engine::FindFirst<ScreenFaderSingleton>())
        if (const engine::ui::Image* image = fader->screenFadeTexture.Get(); image && image->sceneObject().IsActiveInTree())
            alpha = std::max(alpha, image->color.a);
    return alpha;
}

void Apply() {
    if (engine::ui::EventSystem* events = engine::FindFirst<engine::ui::EventSystem>()) {
        const bool visible = SceneVisible();
        if (events->enabled() != visible) events->SetEnabled(visible);
    }
}

}  // namespace PointerGate
