#pragma once
// Makes an object pop in with a damped wobble each time it is shown, after an optional delay,
// starting an effect as the pop starts. ZvScaleOnEnable runs on game time; the
// ZvScaleOnEnableIgnoreTimeScale variant runs on real time at the end of the frame, so it also
// pops while the game is paused.
#include "engine/Component.h"
#include "engine/Math.h"

namespace Zv {

class CombineEffect;

class ZvScaleOnEnableBase : public engine::Component {
public:
    float m_scaleAmp = 0.4f;
    /// Seconds after showing before the pop starts.
    float m_delayTimer = 0;
    engine::Ref<CombineEffect> m_effect;
    /// Seconds since the pop started, negative during the delay.
    float m_timer = 0;
    engine::Vector3 m_orgScale{1, 1, 1};

protected:
    void OnCreate() override;
    void OnActivate() override;
    /// Applies the scale at m_timer, then advances it by dt.
    void Step(float dt);
};

class ZvScaleOnEnable : public ZvScaleOnEnableBase {
protected:
    void OnFrame() override;
};

class ZvScaleOnEnableIgnoreTimeScale : public ZvScaleOnEnableBase {
protected:
    void OnLateFrame() override;
};

}  // namespace Zv
