#pragma once
// A squash-and-stretch scale pulse that dies out within a second. A plain object: its owner
// calls OnUpdate every frame and applies the scale it returns.
#include "engine/Math.h"

namespace Zv {

class ZvShake {
public:
    static constexpr float SHAKE_MAGNITUBE = 0.5f;
    static constexpr float SHAKE_MAGNITUBE_LOSS = 0.5f;  // per second
    static constexpr float SHAKE_PERIOD = 0.6f;          // seconds
    static constexpr int AffectedNumber = 4;
    static constexpr float AffectedNumberFactor = 1;

    float m_timer = 0;
    float m_magnitube = 0;
    float m_lvlFactor = 1;
    engine::Vector3 m_orgPos{0};

    void Shake(float lvl);
    /// The scale for this frame (game time); (1, 1, 1) once the pulse has died out.
    engine::Vector3 OnUpdate();
    engine::Vector3 OnUpdate(float dt);
};

}  // namespace Zv
