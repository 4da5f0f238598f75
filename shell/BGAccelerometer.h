#pragma once
// Tilts the arena background with the device: at full tilt (1 g along a screen axis) it leans
// m_maxDeltaRot degrees away from its rest angles, easing there at most 22.5 degrees per second.
#include "engine/Component.h"
#include "engine/Math.h"

class BGAccelerometer : public engine::Component {
public:
    engine::Vector3 m_maxDeltaRot{0};   // scene-set, degrees at full tilt about x (from the y
                                        // acceleration) and y (from the x acceleration)
    engine::Vector3 m_randomOrgRot{0};  // rest angles: own local angles, when first enabled

protected:
    void OnActivate() override;
    void OnFrame() override;

private:
    bool m_hasRest = false;
};
