#pragma once
// The OpenGL ES 3 renderer of the desktop backend. Each frame it draws, into a frame target of
// the drawable's size: every camera in depth order (opaque meshes, then transparent ones back to
// front, trails and particles; small meshes coarse when a frame is over its triangle budget), the camera's image effects, the UI canvases in sorting order and
// the immediate-mode full-screen textures. Present() copies the frame target to the window, and
// the last frame stays readable for screenshots.
//
// Implements: the Lit, Unlit, UnlitTransparent, Additive and Sprite shaders with vertex colours,
// _Color, _MainTex, linear fog, the directional light and the ambient colour
// (Atmosphere::ambientLight tinted by the global _AmbientColor); the ChromaticAberration effect
// (_AberrationOffset); sprite renderers; Image, RawImage and Text drawing with canvas-group alpha and button looks.
#include <memory>
#include <string>
#include <vector>

#include "gl/DrawListRecorder.h"
#include "gl/GpuCache.h"
#include "gl/QuadBatch.h"
#include "gl/Shaders.h"
#include "gl/UIRenderer.h"
#include "gl/VertexBuffer.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UILayout.h"

namespace engine {
class Engine;
}

namespace engine::gl {

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
    int fullScreenBlended = 0;  ///< blended draws that cover the whole view (tints, fades, overlays)
};

/// Meshes and textures sent to the GPU: for a scene load (in its frame, or queued by it and sent
/// over the frames after: `deferred`, coarse copies included), and on first sight in play.
struct UploadCounts {
    long long atLoad = 0, deferred = 0, inPlayMeshes = 0, inPlayTextures = 0;
};

/// Full-screen blended draws per frame over the run, for the report.
struct PassCounts {
    long long frames = 0, total = 0;
    int last = 0, most = 0;
    void Add(int n) {
        ++frames, total += n, last = n;
        if (n > most) most = n;
    }
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Builds shaders and buffers and loads fonts; needs a current context. False with a reason.
    bool Init(std::string& error);
    /// Draws a frame of `engine` at the given drawable size.
    void Render(Engine& engine, int width, int height);
    /// Copies the last frame to the default framebuffer (the window's back buffer).
    void Present(int windowWidth, int windowHeight);
    /// The last frame, RGBA with row 0 at the top. False before the first frame, and for a
    /// first frame drawn straight into the window once it is presented.
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) const;
    /// A first frame of UI alone goes straight into the window's back buffer, without the frame
    /// target and its copy: a launch shows its first picture sooner. Off by default, for it
    /// cannot be read back once shown.
    void DrawFirstFrameStraightToWindow(bool straight) { m_firstFrameStraight = straight; }
    /// Linked programs are kept in `folder` for the next run; before Init.
    void KeepProgramsIn(std::string folder) { m_shaders.KeepProgramsIn(std::move(folder)); }

    const RenderStats& stats() const { return m_stats; }
    const PassCounts& passes() const { return m_passes; }
    const UploadCounts& uploads() const { return m_uploads; }
    GpuCache& cache() { return *m_cache; }
    TextAtlas& textAtlas() { return m_ui->atlas(); }
    const ui::UILayout& uiLayout() const { return m_layout; }

private:
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        /// Keeps the target when its size is unchanged; adds a depth buffer when asked and missing.
        void Resize(int w, int h, bool withDepth);
        void AttachDepth();
        void Free();
    };
    struct MeshItem {
        const SceneProgram* program;
        const Material* material;
        const GpuMesh* mesh;
        const GpuMeshLods* lods;
        Matrix4 model;
        float distance;
        float pixels;  // bounding radius on screen
        Color tint;    // the renderer's own, over the shared material's colour
    };
    struct DynamicItem {
        const SceneProgram* program;
        GLuint texture;
        Color tint;
        uint32_t firstQuad, quadCount;
    };
    struct DynamicVertex {
        float position[3];
        uint8_t color[4];
        float uv[2];
    };

    void WarmUp(int step);
    void PublishReport();
    void Gather(Engine& engine);
    bool SceneLoaded(Engine& engine);
    void Prepare(Engine& engine);
    // A camera's pass, step by step.
    void DrawCamera(const Camera& camera, const Target& target, bool clearColor);
    void BeginCamera(const Camera& camera, const Target& target, bool clearColor);
    Matrix4 SetUpView(const Camera& camera, const Target& target, Quaternion& rotation);
    int GatherMeshes(const Camera& camera, const Target& target);
    void FitTriangleBudget(int fullTriangles);
    void DrawMeshes(const Matrix4& viewProjection);
    void DrawDynamic(const Camera& camera, const Quaternion& rotation, const Matrix4& viewProjection);
    void BuildDynamic(const Camera& camera, const Vector3& cameraPos, const Vector3& right, const Vector3& up);
    void AddTrail(const TrailRenderer& trail, const Vector3& cameraPos);
    void AddParticles(const ParticleSystem& system, const Vector3& right, const Vector3& up);
    void AddSprite(const Sprite& sprite);
    bool CoversView(std::vector<DynamicVertex>::const_iterator quad) const;
    void BeginDynamic(const SceneProgram& program, GLuint texture, const Color& tint);
    void PushQuad(const Vector3 (&corners)[4], const Color (&colors)[4], const Vector2 (&uvs)[4]);
    void UseProgram(const SceneProgram& p, const Material& material, const Matrix4& viewProjection, const Matrix4& model,
                    bool hasNormals, const Color& tint = Color::White());
    void SetBlend(BlendMode mode, bool twoSided);
    void ApplyEffects(const std::vector<const PostEffect*>& effects, const Target& source, const Target& destination);
    void DrawFullScreen(const ScreenProgram& program, GLuint texture, const Color& tint);
    // Draw-list recording (off unless asked for in the environment).
    uint32_t RecordedTexture(GLuint texture) const;
    drawlist::Target RecordedTarget(const Target& target) const;
    void RecordScene(drawlist::Op op, const SceneProgram& p, GLuint texture, const Matrix4& viewProjection, const Matrix4& model,
                     bool hasNormals, const Color& color, uint32_t mesh, uint32_t first, uint32_t count);
    void RecordClear(drawlist::Target target, const Color& color, bool clearColor);
    void RecordFullScreen(drawlist::Target target, GLuint texture, drawlist::Blend blend, const Color& tint, float aberration = -1);

    Shaders m_shaders;
    std::unique_ptr<GpuCache> m_cache;
    std::unique_ptr<QuadIndices> m_quadIndices;
    std::unique_ptr<UIRenderer> m_ui;
    ui::UILayout m_layout;
    Target m_frame, m_scene, m_effect;
    Target m_window;  // the default framebuffer: nothing of its own to free
    bool m_firstFrameStraight = false;
    bool m_frameInWindow = false;   // the last frame was drawn straight into m_window
    bool m_presented = false;       // and has been presented since
    std::unique_ptr<StreamingVertices> m_dynamic;
    GLuint m_fullScreenVao = 0, m_fullScreenVbo = 0;
    bool m_haveFrame = false;
    std::unique_ptr<DrawListRecorder> m_recorder;
    bool m_recording = false;
    const Target* m_drawTarget = nullptr;  // where the camera being drawn goes, for the recording

    // Gathered each frame; capacity is kept.
    std::vector<const Camera*> m_cameras;
    std::vector<const MeshRenderer*> m_meshRenderers;
    std::vector<const TrailRenderer*> m_trails;
    std::vector<const ParticleSystem*> m_particles;
    std::vector<const Sprite*> m_sprites;
    std::vector<const PostEffect*> m_effects;
    std::vector<std::pair<const SceneObject*, const PostEffect*>> m_allEffects;
    std::vector<MeshItem> m_opaque, m_transparent;
    std::vector<MeshItem*> m_bySize;
    std::vector<DynamicItem> m_dynamicItems;
    std::vector<DynamicVertex> m_dynamicVertices;
    std::vector<Vector3> m_trailPoints;
    // Filled only while preparing a loaded scene.
    std::vector<MeshRenderer*> m_allMeshRenderers;
    std::vector<Sprite*> m_allSprites;
    std::vector<ParticleSystem*> m_allParticles;
    std::vector<TrailRenderer*> m_allTrails;
    std::vector<ui::Image*> m_allImages;
    std::vector<ui::RawImage*> m_allRawImages;

    // Per-camera state for the programs.
    Vector3 m_cameraPos{0}, m_cameraForward{0, 0, 1};
    const SceneProgram* m_currentProgram = nullptr;
    RenderStats m_stats;
    PassCounts m_passes;
    UploadCounts m_uploads;
    int m_newestScene = -1;  // handle of the newest loaded scene the GPU side was prepared for
    Matrix4 m_viewProjection{1};
    int m_frameSweep = 0;
    // Draw states tried once in the frames after the first, off the screen (see WarmUp).
    int m_warmStep = 0;
    Target m_warm;
    MeshPtr m_warmMesh;
    TexturePtr m_warmTextures[4];
};

}  // namespace engine::gl
