/*
 * Keeps a text on a sprite band while the band fades in, holds and fades out. Show() starts a
 * routine that changes only the band's alpha; OnLateFrame() carries that alpha over to the text,
 * sets the text's height from the band's place in the camera view and fits its font size to the
 * canvas.
 */
#include "game/BannerWords.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"

namespace {
// Bold capitals run about 0.7 of the font size each; the rest keeps a margin at the sides.
constexpr float kLetterWidth = 0.7f;
constexpr float kWidthShare = 0.9f;
}  // namespace

void BannerWords::OnFirstFrame() {
    m_placeNextFrame = true;
    OnLateFrame();
}

int BannerWords::FittedFontSize(float canvasWidth) const {
    const engine::ui::Text* text = word.Get();
    if (!text || text->text.empty()) return fontSize;
    // Ten letters on a canvas 1000 wide give 900 / 7, so size 128 before clamping. The clamp needs
    // fontSize to be at least 12.
    const float fit = kWidthShare * canvasWidth / (kLetterWidth * static_cast<float>(text->text.size()));
    return std::clamp(static_cast<int>(fit), 12, fontSize);
}

void BannerWords::OnLateFrame() {
    engine::ui::Text* text = word.Get();
    engine::Sprite* quad = band.Get();
    if (!text || !quad) return;
    engine::Color c = wordColor;
    c.a *= quad->color.a;
    // Hidden and already faded out: where it sits cannot be seen, and it is placed again in the
    // frame the band starts to show.
    if (c.a <= 0 && text->color.a <= 0 && !m_placeNextFrame) return;
    m_placeNextFrame = false;
    text->color = c;
    if (engine::ui::UIRect* rect = text->sceneObject().Get<engine::ui::UIRect>()) {
        if (const engine::Camera* camera = engine::Camera::Primary()) {
            const engine::Vector3 at = camera->WorldToViewport(quad->transform().Position());
            rect->anchorLow.y = rect->anchorHigh.y = at.y;
        }
        for (engine::Transform* t = rect->transform().parent(); t; t = t->parent())
            if (const auto* canvas = t->sceneObject().Get<engine::ui::Canvas>()) {
                text->fontSize = FittedFontSize(canvas->Size().x);
                break;
            }
    }
}

void BannerWords::Show() {
    // Ends a run still under way, so that two fades never write the same alpha.
    StopAllRoutines();
    StartRoutine(Run());
}

engine::Routine BannerWords::Run() {
    co_await FadeBand(1, fadeInSeconds);
    co_await engine::Wait::Seconds(holdSeconds);
    co_await FadeBand(0, fadeOutSeconds);
}

engine::Routine BannerWords::FadeBand(float to, float seconds) {
    // Starting from the current alpha avoids a jump when Show() interrupts a fade.
    const float from = band ? band->color.a : to;
    for (float t = 0; t < seconds; t += engine::Time::Delta()) {
        if (engine::Sprite* quad = band.Get()) quad->color.a = from + (to - from) * (t / seconds);
        co_await engine::Wait::NextFrame();
    }
    // Sets the exact end value, which the loop stops short of. With zero seconds the loop is
    // skipped and nothing divides by zero.
    if (engine::Sprite* quad = band.Get()) quad->color.a = to;
}
