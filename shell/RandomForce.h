#pragma once
// Launches a cut piece along a direction when it appears: 40 units per second without a
// blade, 20 to 140 with one, depending on how fast the blade moved, and spinning with it.
#include "engine/Component.h"
#include "engine/Math.h"

class RandomForce : public engine::Component {
public:
    engine::Vector3 m_dir{0};  // scene-set, world space; its length does not matter

protected:
    void OnActivate() override;
};
