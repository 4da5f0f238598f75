#pragma once
// The fade overlay through which the game changes scenes. For now it switches scenes
// without a fade; the overlay itself (drawing, held activation) comes with the scene flow.
#include <string>

#include "engine/Component.h"

class FadeOutScreen : public engine::Component {
public:
    float m_fFadeSpeed = 2.5f;   // alpha per second at speed factor 1
    float m_fSpeedFactor = 1;

    /// The overlay of the running game, created on first use and kept across scene loads.
    static FadeOutScreen* Instance();

    /// Starts the change to the named scene; returns the time a fade takes (1 / m_fFadeSpeed),
    /// or 0 for an empty name, which changes nothing.
    float LoadScene(const std::string& sScene, float fSpeedFactor);
};
