#pragma once
// A power-up banner's word, written in the game's own font on the HUD over its world band: the
// word follows the band's alpha and height on screen, and shrinks to the canvas width, so a
// narrow view never crops it. A banner with no effect driving its band runs its own fade (Show).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Sprite;
namespace ui {
class Text;
}
}  // namespace engine

class BannerWords : public engine::Component {
public:
    engine::Ref<engine::Sprite> band;       // scene-set: the world band the word sits on
    engine::Ref<engine::ui::Text> word;     // scene-set: on a HUD canvas, anchored by this component
    engine::Color wordColor{1, 1, 1, 1};    // scene-set: at full strength
    int fontSize = 88;                      // scene-set: canvas pixels when the word fits
    float fadeInSeconds = 0.3f, holdSeconds = 1.5f, fadeOutSeconds = 0.5f;  // scene-set, for Show

    /// Fades the band in, holds it and fades it out (game time); a second call starts again.
    void Show();
    /// The font size the word fits the canvas at, for a canvas `canvasWidth` pixels wide.
    int FittedFontSize(float canvasWidth) const;

protected:
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    bool m_placeNextFrame = false;  // placed even while hidden, so that it starts where it belongs
    engine::Routine Run();
    engine::Routine FadeBand(float to, float seconds);
};
