#pragma once
// The renderer's programs and their uniform locations. Every scene shader shares one vertex
// layout (see ShaderProgram.h) and one uniform set, so a material switch is a program switch.
#include <memory>
#include <string>
#include <string_view>

#include "gl/ShaderProgram.h"

namespace engine::gl {

/// How a scene program blends and writes depth.
enum class BlendMode { Opaque, Transparent, Additive };

struct SceneProgram {
    /// Shared by every scene kind: one source, so one compile (a software driver compiles slowly).
    std::shared_ptr<ShaderProgram> program;
    BlendMode blend = BlendMode::Opaque;
    bool lit = false;
    bool twoSided = false;
    // Uniform locations.
    GLint mvp = -1, model = -1, normalMatrix = -1, color = -1, mainTex = -1, useLight = -1;
    GLint lightDir = -1, lightColor = -1, ambient = -1;
    GLint fogOn = -1, fogColor = -1, fogRange = -1, cameraPos = -1, cameraForward = -1;
};

struct ScreenProgram {
    std::shared_ptr<ShaderProgram> program;
    GLint screenSize = -1, tex = -1, tint = -1, offset = -1, depth = -1;
};

class Shaders {
public:
    /// Programs linked once are kept in `folder` for later runs (see ProgramCache).
    void KeepProgramsIn(std::string folder) { m_kept = ProgramCache(std::move(folder)); }
    /// Builds the screen program, all a first frame of UI needs; false (with log lines) when it fails.
    bool Build();
    /// Builds the scene and effect programs once (later calls return at once): a software driver
    /// takes milliseconds for them, which the first frame does not wait for when it draws only UI.
    /// False (logged once) when they fail; the scene kinds then draw nothing.
    bool BuildDeferred();

    /// The program for a material's shader name; unknown names get "Unlit" and one log line each.
    const SceneProgram& ForMaterial(std::string_view shaderName);

    SceneProgram lit, unlit, unlitTransparent, additive, sprite;
    /// UI quads and text: pixel positions, vertex colours, one texture.
    ScreenProgram ui;
    /// Full-screen textured quad at a depth (camera copy, fade overlay).
    ScreenProgram blit;
    ScreenProgram chromaticAberration;

private:
    enum class Deferred { NotYet, Built, Failed };
    Deferred m_deferred = Deferred::NotYet;
    ProgramCache m_kept;
};

}  // namespace engine::gl
