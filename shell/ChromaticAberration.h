#pragma once
// A colour fringe over the camera's image that swells and fades (bomb hits). The offset
// rises from minTime to maxTime and falls back, speedMulti units per second of game time.
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/render/Material.h"

namespace engine {
class PostEffect;
}

class ChromaticAberration : public engine::Component {
public:
    float duration = 5.0f;
    float speedMulti = 1;              // scene-set, offset units per second
    std::string chromeAbShader;        // scene-set; empty: the image passes unchanged
    float ChromaticAberation = 1.0f;   // the offset handed to the shader
    float minTime = 0;                 // scene-set
    float elapsed = 0;
    engine::MaterialPtr curMaterial;   // made on first use
    float maxTime = 0;                 // duration, at the first frame

    /// Stops a running swell and starts a new one from minTime.
    void StartAberration();

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDeactivate() override;

private:
    engine::Routine Rise();
    engine::Routine Fall();
    engine::Ref<engine::PostEffect> m_pass;
};
