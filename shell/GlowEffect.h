#pragma once
// A UI glow that breathes and turns: alpha between 0.6 and 1 every 2 s, one turn every 8 s,
// and a scale pulse of 10 %, all on game time so that it stands still while the game is paused.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UI.h"

class GlowEffect : public engine::Component {
public:
    engine::Ref<engine::ui::Image> m_image;  // scene-set; own image when not set
    engine::Vector3 m_orgScale{1};           // own local scale, at creation
    engine::Color m_glowCol{1, 1, 1, 1};     // the image's colour at creation; alpha follows the pulse

protected:
    void OnCreate() override;
    void OnFrame() override;
};
