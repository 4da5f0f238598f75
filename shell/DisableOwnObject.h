#pragma once
// Switches its own object off `delay` seconds of game time after it comes on (banners, bursts
// that are pooled rather than destroyed).
#include "engine/Component.h"

class DisableOwnObject : public engine::Component {
public:
    float delay = 0;  // scene-set, seconds of game time

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    engine::CallId m_switchOff = 0;
};
