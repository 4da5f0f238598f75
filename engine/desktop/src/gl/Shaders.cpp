/*
 * Holds the GLSL for scene and screen-space drawing and builds it in two stages. Build makes the
 * screen program that ui and blit share, and gives the five scene kinds their blend, light and
 * sidedness settings over an unbuilt program. BuildDeferred later swaps in the real scene and
 * aberration programs and looks up their uniforms, and ForMaterial picks a scene kind by shader
 * name. Build has to come first: run after BuildDeferred, it would put the unbuilt programs back,
 * and BuildDeferred would not build again.
 */
#include "gl/Shaders.h"

#include <initializer_list>
#include <set>
#include <string>

#include "engine/Log.h"

namespace engine::gl {
namespace {

// One scene vertex shader for every material: lighting is per vertex, which is plenty for the
// smooth, low-poly fruit and keeps phones' fragment load down.
const char* const kSceneVertex = R"(#version 300 es
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aUv;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
uniform bool uUseLight;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
out vec4 vColor;
out vec2 vUv;
out float vEyeDepth;
const float kFleshLeast = 0.6;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec4 c = aColor * uColor;
    if (uUseLight) {
        // A lit mesh is opaque, so its vertex alpha is free to say how much light passes through
        // the surface: 1 for skin, 0 for cut flesh, which is lit from either side and never
        // falls far below its own colour, as wet flesh does whichever way it turns.
        vec3 n = normalize(uNormalMatrix * aNormal);
        float facing = dot(n, -uLightDir);
        float diffuse = mix(max(facing, 0.0), max(abs(facing), kFleshLeast), 1.0 - aColor.a);
        c = vec4(c.rgb * (uAmbient + uLightColor * diffuse), uColor.a);
    }
    vColor = c;
    vUv = aUv;
    vEyeDepth = dot(world.xyz - uCameraPos, uCameraForward);
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// Fog is worked out per fragment from the interpolated eye depth, and f is the share of the
// surface's own colour that is kept. With a range of 10 to 50, depth 20 gives (50 - 20) / 40 =
// 0.75, depth 10 or nearer gives 1, and 50 or beyond gives 0. The 1e-4 floor avoids dividing by
// zero when both ends are equal. Alpha is left alone, so fog does not change blending.
const char* const kSceneFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec2 vUv;
in float vEyeDepth;
uniform sampler2D uMainTex;
uniform bool uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uMainTex, vUv);
    if (uFogOn) {
        float f = clamp((uFogRange.y - vEyeDepth) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        c.rgb = mix(uFogColor, c.rgb, f);
    }
    fragColor = c;
}
)";

// Screen-space quads: positions in pixels from the bottom-left of the target.
const char* const kScreenVertex = R"(#version 300 es
in vec2 aPosition;
in vec4 aColor;
in vec2 aUv;
uniform vec2 uScreenSize;
uniform float uDepth;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, uDepth, 1.0);
}
)";

// High precision: a full-screen uv must address single texels of a 1080p target.
const char* const kScreenFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uTint;
out vec4 fragColor;
void main() {
    fragColor = vColor * uTint * texture(uTex, vUv);
}
)";

// Red and blue sampled nearer to and further from the centre, growing towards the edges.
const char* const kAberrationFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTex;
uniform float uOffset;
out vec4 fragColor;
void main() {
    vec2 radial = (vUv - 0.5) * uOffset;
    vec4 centre = texture(uTex, vUv);
    float r = texture(uTex, vUv - radial).r;
    float b = texture(uTex, vUv + radial).b;
    fragColor = vec4(r, centre.g, b, centre.a);
}
)";

// Locations belong to one linked program, so this has to run again whenever p.program is replaced.
void LocateScene(SceneProgram& p) {
    const ShaderProgram& s = *p.program;
    p.mvp = s.Uniform("uMvp");
    p.model = s.Uniform("uModel");
    p.normalMatrix = s.Uniform("uNormalMatrix");
    p.color = s.Uniform("uColor");
    p.mainTex = s.Uniform("uMainTex");
    p.useLight = s.Uniform("uUseLight");
    p.lightDir = s.Uniform("uLightDir");
    p.lightColor = s.Uniform("uLightColor");
    p.ambient = s.Uniform("uAmbient");
    p.fogOn = s.Uniform("uFogOn");
    p.fogColor = s.Uniform("uFogColor");
    p.fogRange = s.Uniform("uFogRange");
    p.cameraPos = s.Uniform("uCameraPos");
    p.cameraForward = s.Uniform("uCameraForward");
}

// Serves both screen fragment shaders, which differ in uniforms: uOffset is missing from Screen
// and uTint from ChromaticAberration. Those locations become -1, which glUniform calls silently
// ignore.
void LocateScreen(ScreenProgram& p) {
    const ShaderProgram& s = *p.program;
    p.screenSize = s.Uniform("uScreenSize");
    p.tex = s.Uniform("uTex");
    p.tint = s.Uniform("uTint");
    p.offset = s.Uniform("uOffset");
    p.depth = s.Uniform("uDepth");
}

}  // namespace

// Since ui and blit are one GL program, a uniform set through either, such as the tint or depth,
// stays in force for the other until it is set again.
bool Shaders::Build() {
    auto screen = std::make_shared<ShaderProgram>();
    if (!screen->Build("Screen", kScreenVertex, kScreenFragment, m_kept)) return false;
    ui.program = blit.program = screen;
    LocateScreen(ui);
    LocateScreen(blit);
    // Unbuilt until BuildDeferred: id 0, so a draw before it shows nothing rather than crash.
    auto scene = std::make_shared<ShaderProgram>();
    struct Kind {
        SceneProgram& program;
        BlendMode blend;
        bool lit, twoSided;
    };
    // With one program behind all five, the kinds differ only in these settings. BuildDeferred
    // replaces just the program and the locations, so what is set here lasts.
    for (const Kind& k : {Kind{lit, BlendMode::Opaque, true, false}, Kind{unlit, BlendMode::Opaque, false, false},
                          Kind{unlitTransparent, BlendMode::Transparent, false, false}, Kind{additive, BlendMode::Additive, false, true},
                          Kind{sprite, BlendMode::Transparent, false, true}}) {
        k.program.program = scene;
        k.program.blend = k.blend;
        k.program.lit = k.lit;
        k.program.twoSided = k.twoSided;
    }
    chromaticAberration.program = std::make_shared<ShaderProgram>();
    return true;
}

bool Shaders::BuildDeferred() {
    if (m_deferred != Deferred::NotYet) return m_deferred == Deferred::Built;
    // Set before any building, so a failure is final: later calls return false at the check above
    // without compiling or logging again.
    m_deferred = Deferred::Failed;
    auto scene = std::make_shared<ShaderProgram>();
    auto aberration = std::make_shared<ShaderProgram>();
    bool ok = scene->Build("Scene", kSceneVertex, kSceneFragment, m_kept);
    // Build stands to the left of && so that the effect is compiled, and logs its own errors, even
    // when the scene program failed.
    ok = aberration->Build("ChromaticAberration", kScreenVertex, kAberrationFragment, m_kept) && ok;
    if (!ok) {
        Log::Error("renderer: the scene shaders do not build on this driver (see the log above); the 3D view stays empty");
        return false;
    }
    // Reached only when both programs built, so a failed effect also leaves the scene kinds
    // unbuilt. The kinds share uniform values too: uUseLight set for a lit draw stays on until the
    // next draw sets it.
    for (SceneProgram* p : {&lit, &unlit, &unlitTransparent, &additive, &sprite}) {
        p->program = scene;
        LocateScene(*p);
    }
    chromaticAberration.program = aberration;
    LocateScreen(chromaticAberration);
    m_deferred = Deferred::Built;
    return true;
}

// Matching is exact, case included. The result refers to a member, so a reference taken before
// BuildDeferred sees the built program afterwards.
const SceneProgram& Shaders::ForMaterial(std::string_view shaderName) {
    if (shaderName == "Lit") return lit;
    if (shaderName == "Unlit") return unlit;
    if (shaderName == "UnlitTransparent") return unlitTransparent;
    if (shaderName == "Additive") return additive;
    if (shaderName == "Sprite") return sprite;
    // std::less<> lets find compare a string_view directly, so a repeated unknown name needs no
    // new string. Being static, the set is shared by every Shaders object.
    static std::set<std::string, std::less<>> reported;
    if (reported.find(shaderName) != reported.end()) return unlit;
    reported.emplace(shaderName);
    Log::Warning("renderer: unknown shader \"" + std::string(shaderName) + "\", drawn as Unlit");
    return unlit;
}

}  // namespace engine::gl
