#pragma once
// Launches a cut piece along a direction when it appears, faster when the blade moved fast.
#include "engine/Component.h"
#include "engine/Math.h"

class RandomForce : public engine::Component {
public:
    engine::Vector3 m_dir{0};  // scene-set

protected:
    void OnEnable() override;
};
