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
    if (const FadeOutScreen* fader = FadeOutScreen::Live(); fader && fader->m_fadeOutTexture)
        alpha = std::max(alpha, fader->m_fAlpha);
    if (const ScreenFaderSingleton* fader = ScreenFaderSingleton::Live())
        if (const engine::ui::Image* image = fader->screenFadeTexture.Get(); image && image->sceneObject().IsActiveInTree())
            alpha = std::max(alpha, image->color.a);
    return alpha;
}

void Apply() {
    // The live event system, or the one this gate switched off (it is no longer live then).
    static engine::Ref<engine::ui::EventSystem> switchedOff;
    engine::ui::EventSystem* events = engine::ui::EventSystem::Current();
    if (!events) events = switchedOff.Get();
    if (!events) events = engine::FindFirst<engine::ui::EventSystem>();
    if (!events) return;
    const bool visible = SceneVisible();
    if (events->enabled() != visible) events->SetEnabled(visible);
    switchedOff.Reset(visible ? nullptr : events);
}

}  // namespace PointerGate
