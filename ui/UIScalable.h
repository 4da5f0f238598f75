#pragma once
// Gives an image's sprite nine-slice borders at run time, so that the sprite's edges keep their
// size while the image stretches.
#include "engine/Component.h"
#include "engine/Math.h"

class UIScalable : public engine::Component {
public:
    /// Left, bottom, right, top border in sprite pixels.
    engine::Vector4 m_border{0, 0, 0, 0};
    bool m_started = false;

protected:
    void OnFirstFrame() override;
};
