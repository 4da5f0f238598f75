#pragma once
// A logo-scene driver: on its first frame it changes to the next scene behind the fade overlay.
#include <string>

#include "engine/Component.h"

class ZvLogoHandler : public engine::Component {
public:
    std::string m_nextScene = "IngameScene";  // scene-set

protected:
    void OnFirstFrame() override;
};
