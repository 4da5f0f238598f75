#pragma once
// The fade overlay through which the game changes scenes. For now it switches scenes
// without a fade; the overlay itself (drawing, held activation) comes with the scene flow.
#include <string>

#include "core/ZvSingleton.h"

class FadeOutScreen : public ZvSingleton<FadeOutScreen> {
public:
    float m_fFadeSpeed = 2.5f;   // alpha per second at speed factor 1
    float m_fSpeedFactor = 1;

    /// Starts the change to the named scene; returns the time a fade takes (1 / m_fFadeSpeed),
    /// or 0 for an empty name, which changes nothing.
    float LoadScene(const std::string& sScene, float fSpeedFactor);
};
