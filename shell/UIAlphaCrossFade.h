#pragma once
// Cross-fades the colour alpha of a UI graphic on real time, so it runs while the game is paused.
// It sits on the graphic's own object and is added there on first use:
//     UIAlphaCrossFade::CrossFade(image, 1.0f, 0.95f);
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/UI.h"

class UIAlphaCrossFade : public engine::Component {
public:
    /// From the graphic's current alpha to `alpha` over `duration` real seconds (at once when 0);
    /// replaces a cross-fade of the same graphic that is still running.
    static void CrossFade(engine::ui::Graphic& graphic, float alpha, float duration);

    bool IsRunning() const { return m_running; }

protected:
    void OnFrame() override;

private:
    engine::Ref<engine::ui::Graphic> m_graphic;
    float m_from = 0, m_to = 0, m_duration = 0;
    double m_start = 0;
    bool m_running = false;
};
