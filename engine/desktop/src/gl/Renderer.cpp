/*
 * Draws the engine's scene with OpenGL ES 3 and shows it in the window. Init must succeed before
 * Render, and Present and ReadPixels work on the frame Render left. Render sends queued uploads,
 * gathers live components into reused lists, draws the cameras into m_frame (through m_scene when
 * one has effects) and lays UI and immediate quads on top. m_currentProgram marks the program
 * whose camera and light uniforms are set, so it is reset when the view changes. While m_recording
 * is on, draws are also written as commands to the recorder.
 */
#include "gl/Renderer.h"
// Sections, each opening with a "// [SECTION] " line: Setup, Frame, Camera, Dynamic geometry, Effects and screen quads.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Report.h"
#include "engine/render/Material.h"
#include "engine/ui/UI.h"

namespace engine::gl {
namespace {

// An element moves back only while it is strictly less than its neighbour, so equal ones keep
// their order: cameras of the same depth draw in the order they were gathered. Sorted input costs
// one comparison per element, while reversed input costs the square of the length.
template <class T>
void InsertionSort(std::vector<T>& v, auto less) {
    // Small, mostly sorted lists; std::stable_sort may allocate.
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

// Read from right to left: the camera moves to the origin, its turn is undone, then z flips. An
// unturned camera at the origin sees the point (0, 0, 5) at (0, 0, -5).
Matrix4 ViewMatrix(const Vector3& position, const Quaternion& rotation) {
    // The world is left-handed with the camera looking along +z; GL's view space looks along -z.
    return glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::mat4_cast(glm::inverse(rotation)) * glm::translate(Matrix4(1), -position);
}

Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Triangles a camera draws at full detail. A software rasteriser shades vertices on one thread,
// so past this the frame grows beyond 60 Hz on llvmpipe; phones have room to spare.
constexpr int kTriangleBudget = 60000;
// Only meshes smaller than this on screen (bounding radius, pixels) may go coarse.
constexpr float kCoarseBelowPixels = 110;
// Main-thread time a frame spends on what a scene load queued (parked objects, coarse copies).
constexpr double kQueuedUploadSeconds = 0.002;

// The set lives as long as the process and is keyed by the whole text, so a message raised on
// every frame is logged once. Text with changing numbers in it would defeat this and make the set
// grow.
void WarnOnce(const std::string& what) {
    static std::set<std::string> said;
    if (said.insert(what).second) Log::Warning(what);
}

}  // namespace

// [SECTION] Setup

void Renderer::Target::Resize(int w, int h, bool withDepth) {
    // A target of the right size is kept. Depth can be added to it later, as happens to m_frame
    // when a first frame of UI alone is followed by a 3D one, but asking without depth does not
    // take an existing depth buffer away.
    if (fbo && width == w && height == h) {
        if (withDepth && !depth) AttachDepth();
        return;
    }
    // glTexStorage2D fixes a texture's size for good, so another size needs new objects. Free also
    // zeroes width and height, which is why they are set after it.
    Free();
    width = w, height = h;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // AttachDepth makes its own completeness check, so the one here is for targets without depth.
    if (withDepth) AttachDepth();
    else if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("renderer: frame target " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
}

void Renderer::Target::AttachDepth() {
    // Bound here as well because the path in Resize that keeps the target arrives without binding
    // it.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("renderer: frame target " + std::to_string(width) + "x" + std::to_string(height) + " is incomplete");
}

void Renderer::Target::Free() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make a second Free harmless and tell Resize that there is no target to keep.
    fbo = color = depth = 0;
    width = height = 0;
}

Renderer::Renderer() = default;

Renderer::~Renderer() {
    // The same holds after an Init that failed, since the cache is made only once the context and
    // the shaders have been accepted.
    if (!m_cache) return;  // never initialised: no GL objects
    // The sections hold closures over `this`, so they must go before the members they read.
    Report::RemoveSection("render.passes");
    Report::RemoveSection("render.uploads");
    m_frame.Free();
    m_scene.Free();
    m_effect.Free();
    m_warm.Free();
    m_dynamic.reset();
    glDeleteVertexArrays(1, &m_fullScreenVao);
    glDeleteBuffers(1, &m_fullScreenVbo);
    // The UI renderer was built on the quad indices and the cache, so it goes before both.
    m_ui.reset();
    m_quadIndices.reset();
    m_cache.reset();
}

bool Renderer::Init(std::string& error) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Compares the first 11 characters: "OpenGL ES 3.2" passes, while "OpenGL ES 2.0" and a
    // desktop "4.6" do not. A null version, as without a current context, is refused too.
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        error = std::string("the GL context is not OpenGL ES 3 (it says ") + (version ? version : "nothing") + ")";
        return false;
    }
    if (!m_shaders.Build()) {
        error = "the renderer's shaders do not build on this driver (see the log above)";
        return false;
    }
    m_cache = std::make_unique<GpuCache>();
    m_quadIndices = std::make_unique<QuadIndices>();
    m_ui = std::make_unique<UIRenderer>(*m_cache, *m_quadIndices);
    m_ui->atlas().LoadFonts();

    m_dynamic = std::make_unique<StreamingVertices>(
        std::initializer_list<VertexAttribute>{{kPosition, 3, GL_FLOAT, offsetof(DynamicVertex, position)},
                                               {kColor, 4, GL_UNSIGNED_BYTE, offsetof(DynamicVertex, color)},
                                               {kUv, 2, GL_FLOAT, offsetof(DynamicVertex, uv)}},
        sizeof(DynamicVertex));
    // Dynamic geometry has no normals; the lit programs read this one instead.
    glVertexAttrib3f(kNormal, 0, 0, -1);
    m_dynamicVertices.reserve(8192);
    // The callback describes a GL texture name to the recorder. The glyph atlas is tested first
    // because it belongs to the UI and not to the cache, and names neither of them knows give
    // false. There may be no recorder at all, so uses of m_recorder test it or depend on
    // m_recording.
    m_recorder = DrawListRecorder::FromEnvironment([this](GLuint name, DrawListRecorder::TextureLook& look) {
        if (name == m_ui->atlasTexture()) {
            look = {TextAtlas::kSize, TextAtlas::kSize, true, true, false, false};
            return true;
        }
        const GpuTexture* t = m_cache->FindTexture(name);
        if (!t) return false;
        look = {t->width, t->height, false, t->smooth, t->smooth, t->repeat};
        return true;
    });
    m_ui->SetRecorder(m_recorder.get());

    // Full-screen quad in units of the target: the screen program maps 0..1 onto it.
    const float quad[] = {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1};
    glGenVertexArrays(1, &m_fullScreenVao);
    glGenBuffers(1, &m_fullScreenVbo);
    glBindVertexArray(m_fullScreenVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_fullScreenVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    // Each vertex is 16 bytes, position first and uv from byte 8. There is no colour in the array;
    // DrawFullScreen supplies a constant one.
    SetVertexLayout({{kPosition, 2, GL_FLOAT, 0}, {kUv, 2, GL_FLOAT, 2 * sizeof(float)}}, 4 * sizeof(float));
    glBindVertexArray(0);
    // GL errors at this point do not fail the set-up: the check is called, but the result is true
    // either way.
    return CheckErrors("renderer set-up") || true;
}

// [SECTION] Frame

// On the first frame, not in Init: the window may open on another thread while the game
// fills its report.
void Renderer::PublishReport() {
    // The closures read the counters through `this` when they run, and the destructor has to
    // remove them. The mean is guarded because no frame may have been counted yet.
    Report::SetSection("render.passes", [this] {
        const PassCounts& p = m_passes;
        return nlohmann::json{{"full_screen_blended_last", p.last},
                              {"full_screen_blended_most", p.most},
                              {"full_screen_blended_mean", p.frames ? static_cast<double>(p.total) / static_cast<double>(p.frames) : 0.0}};
    });
    // "at_load" includes what the queue sent later, and "after_load_frame" is that later share: 40
    // uploads in the load frame and 10 from the queue read as 50 and 10. "in_play" counts uploads
    // made while drawing an ordinary frame.
    Report::SetSection("render.uploads", [this] {
        const UploadCounts& u = m_uploads;
        return nlohmann::json{{"in_play", u.inPlayMeshes + u.inPlayTextures},
                              {"in_play_meshes", u.inPlayMeshes},
                              {"in_play_textures", u.inPlayTextures},
                              {"at_load", u.atLoad},
                              {"after_load_frame", u.deferred}};
    });
}


// A software driver builds machine code for each program and draw state at its first draw,
// several milliseconds each: left to the first frame of a scene, that is a stall the player
// sees. So the frames after the first draw each program once with each kind of texture
// (white, nearest, smooth with mip levels clamped or repeating; the UI also with its glyph
// atlas) into a small target of the frame's formats, one step a frame, while the logo holds still.
namespace {
constexpr int kWarmTextureKinds = 4;
constexpr int kWarmPrograms = 5;
constexpr int kWarmSceneSteps = kWarmPrograms * kWarmTextureKinds;
// 5 programs times 4 texture kinds are 20 scene steps; the UI adds 4 kinds and the glyph atlas, so
// the steps run from 0 to 24.
constexpr int kWarmSteps = kWarmSceneSteps + kWarmTextureKinds + 1;
}  // namespace

void Renderer::WarmUp(int step) {
    // Made on the first step and kept for the others. Index 0 of the textures stays null, kind 1
    // is nearest, 2 smooth and clamped, 3 smooth and repeating. Each is 2x2 white pixels of four
    // bytes, hence the 16.
    if (!m_warmMesh) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "warm-up";
        mesh->positions = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {0, 1, 0.5f}};
        mesh->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        mesh->colors = {Color::White(), Color::White(), Color::White()};
        mesh->uvs = {{0, 0}, {1, 0}, {0.5f, 1}};
        mesh->indices = {0, 1, 2};
        m_warmMesh = std::move(mesh);
        for (int k = 1; k < kWarmTextureKinds; ++k) {
            auto t = std::make_shared<Texture>();
            t->name = "warm-up";
            t->width = t->height = 2;
            t->rgba.assign(16, 255);
            t->smooth = k >= 2;
            t->repeat = k == 3;
            m_warmTextures[k] = std::move(t);
        }
        m_warm.Resize(4, 4, true);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_warm.fbo);
    glViewport(0, 0, m_warm.width, m_warm.height);
    // Steps 20 to 23 draw the UI program with the four texture kinds and step 24 with the atlas.
    if (step >= kWarmSceneSteps) {
        // As the overlays draw.
        const int kind = step - kWarmSceneSteps;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        m_ui->WarmUp(m_shaders.ui, kind < kWarmTextureKinds ? m_cache->Texture(m_warmTextures[kind]) : m_ui->atlasTexture());
        // glClear leaves depth alone while the depth mask is off, so it goes back on before
        // anything else clears a target.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        return;
    }
    const SceneProgram* programs[kWarmPrograms] = {&m_shaders.lit, &m_shaders.unlit, &m_shaders.unlitTransparent, &m_shaders.additive,
                                                   &m_shaders.sprite};
    // Step 6 gives 6 / 4 = 1, the unlit program, and 6 % 4 = 2, the smooth clamped texture.
    const SceneProgram& program = *programs[step / kWarmTextureKinds];
    Material material(std::string{});
    material.SetMainTex(m_warmTextures[step % kWarmTextureKinds]);  // the first kind is null: white
    const GpuMeshLods& lods = m_cache->Mesh(m_warmMesh);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Null forces UseProgram to switch and to set uniforms and blending, even if this program was
    // the last one noted. It is cleared again after the draw so that no later draw takes the
    // warm-up's uniforms for its own.
    m_currentProgram = nullptr;
    UseProgram(program, material, Matrix4(1), Matrix4(1), true);
    glBindVertexArray(lods.full.vao);
    glDrawElements(GL_TRIANGLES, lods.full.indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    m_currentProgram = nullptr;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::Gather(Engine& engine) {
    // The lists hold plain pointers to the engine's components, so they are refilled for every
    // frame and must not be used once those components may have been destroyed.
    m_cameras.clear();
    m_meshRenderers.clear();
    m_trails.clear();
    m_particles.clear();
    m_sprites.clear();
    m_allEffects.clear();
    // The engine keeps a list per kind, so only what is live is visited.
    for (const MeshRenderer* m : engine.Live<MeshRenderer>())
        if (!m->sceneObject().IsDestroyPending() && m->mesh && m->material) m_meshRenderers.push_back(m);
    // A fully transparent sprite, trail or particle system still costs its blended fill: skipped.
    for (const Sprite* sprite : engine.Live<Sprite>())
        if (!sprite->sceneObject().IsDestroyPending() && sprite->color.a > 0) m_sprites.push_back(sprite);
    // A system without a material is kept, because AddParticles gives it the additive program and
    // white.
    for (const ParticleSystem* part : engine.Live<ParticleSystem>())
        if (!part->sceneObject().IsDestroyPending() && !part->particles().empty() && !(part->material && part->material->color().a <= 0))
            m_particles.push_back(part);
    for (const TrailRenderer* t : engine.Live<TrailRenderer>())
        if (!t->sceneObject().IsDestroyPending() && !(t->material && t->material->color().a <= 0)) m_trails.push_back(t);
    for (const Camera* cam : engine.Live<Camera>())
        if (!cam->sceneObject().IsDestroyPending()) m_cameras.push_back(cam);
    // Each effect is stored with its object, which is how Render finds the effects that sit on a
    // given camera.
    for (const PostEffect* e : engine.Live<PostEffect>())
        if (!e->sceneObject().IsDestroyPending() && e->material) m_allEffects.emplace_back(&e->sceneObject(), e);
    // The first camera in this order is the one that clears the colour, so the order decides which
    // picture lies underneath.
    InsertionSort(m_cameras, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    InsertionSort(m_sprites, [](const Sprite* a, const Sprite* b) { return a->drawOrder < b->drawOrder; });
}

// Compares the highest scene handle with that of the previous call and stores it in the same step,
// so it may be asked only once per frame. Any change counts: going from handles 1 and 2 to 1 alone
// is reported as well, while unloading scene 1 and keeping 2 is not.
bool Renderer::SceneLoaded(Engine& engine) {
    int newest = 0;
    for (const auto& scene : engine.loadedScenes()) newest = std::max(newest, scene->handle());
    return std::exchange(m_newestScene, newest) != newest;
}

// Everything a loaded scene can draw goes up with it, the inactive objects too: pooled effects
// wait parked and would otherwise upload on the frame they appear. What shows now goes up now;
// the parked rest is queued and goes up over the next frames within a budget, so that the load
// frame does not carry it all.
void Renderer::Prepare(Engine& engine) {
    // The lists are filled object by object over the whole scene, so they are emptied once, before
    // the loop.
    m_allMeshRenderers.clear(), m_allSprites.clear(), m_allParticles.clear(), m_allTrails.clear();
    m_allImages.clear(), m_allRawImages.clear();
    for (const auto& object : engine.objects()) {
        if (!object || object->IsDestroyPending()) continue;
        object->GetAll(m_allMeshRenderers);
        object->GetAll(m_allSprites);
        object->GetAll(m_allParticles);
        object->GetAll(m_allTrails);
        object->GetAll(m_allImages);
        object->GetAll(m_allRawImages);
    }
    // Asking the cache for the GL name is what uploads the texture; the name itself is not needed
    // here.
    const auto texture = [this](const TexturePtr& texture, bool now) {
        if (now)
            m_cache->Texture(texture);
        else
            m_cache->Queue(texture);
    };
    // A renderer without a material has no texture to send, though its mesh is still handled.
    const auto materialTexture = [&](const MaterialPtr& material, bool now) {
        if (material) texture(material->MainTex(), now);
    };
    for (const MeshRenderer* r : m_allMeshRenderers) {
        if (r->mesh) {
            if (r->IsLive())
                m_cache->Mesh(r->mesh);
            else
                m_cache->Queue(r->mesh);
        }
        materialTexture(r->material, r->IsLive());
    }
    for (const Sprite* s : m_allSprites) texture(s->sprite, s->IsLive());
    for (const ParticleSystem* p : m_allParticles) materialTexture(p->material, p->IsLive());
    for (const TrailRenderer* t : m_allTrails) materialTexture(t->material, t->IsLive());
    for (const ui::Image* i : m_allImages) texture(i->sprite, i->IsLive());
    for (const ui::RawImage* i : m_allRawImages) texture(i->texture, i->IsLive());
}

void Renderer::Render(Engine& engine, int width, int height) {
    m_stats = RenderStats{};
    if (!m_haveFrame) PublishReport();
    // A window of no size would otherwise give a texture without pixels and a division by zero in
    // the camera's aspect.
    width = std::max(1, width), height = std::max(1, height);
    const bool loadFrame = SceneLoaded(engine);
    if (m_haveFrame) m_shaders.BuildDeferred();
    // The step advances only when it runs, so a load frame delays the warm-up without losing a
    // step. When m_warmStep reaches 25 it is over.
    if (m_haveFrame && !loadFrame && m_warmStep < kWarmSteps) WarmUp(m_warmStep++);
    // A load frame leaves the queue alone, since Prepare already uploads everything that is live.
    if (!loadFrame) {
        // The difference in the counters is what this call sent; it counts as load work although
        // it happens later.
        const long long before = m_cache->MeshUploads() + m_cache->TextureUploads();
        m_cache->UploadQueued(kQueuedUploadSeconds);
        const long long sent = m_cache->MeshUploads() + m_cache->TextureUploads() - before;
        m_uploads.atLoad += sent;
        m_uploads.deferred += sent;
    }
    // Taken after the queue has been served, so those uploads are not counted twice; what the
    // warm-up sent falls outside both measurements. Whatever is uploaded from here to the end of
    // the overlays belongs to this frame and is booked below, as load or as in play.
    const long long meshUploads = m_cache->MeshUploads(), textureUploads = m_cache->TextureUploads();
    if (loadFrame) Prepare(engine);
    // Settled once per frame, before anything is drawn, because the drawing methods test the flag
    // to decide whether to write commands. Present ends the recording.
    m_recording = m_recorder && m_recorder->BeginFrame(engine.clock().frame, width, height);
    Gather(engine);
    // A first frame of UI alone (the logo) needs neither the scene programs nor a depth buffer:
    // both come with the next frame, or now when something 3D shows.
    const bool draws3D = !m_meshRenderers.empty() || !m_sprites.empty() || !m_particles.empty() || !m_trails.empty() ||
                         !m_allEffects.empty() || m_haveFrame;
    if (draws3D) m_shaders.BuildDeferred();
    // Only a first frame of nothing but UI may go straight to the window, and only when
    // m_firstFrameStraight allows it. A recorded frame may not, because its last command is the
    // copy that Present makes from m_frame.
    m_frameInWindow = m_firstFrameStraight && !m_haveFrame && !draws3D && !m_recording;
    m_presented = false;
    if (m_frameInWindow) {
        // The window target only needs its size noted; no GL objects are made for it.
        m_window.width = width, m_window.height = height;
    } else {
        m_frame.Resize(width, height, draws3D);
    }
    const Target& target = m_frameInWindow ? m_window : m_frame;

    m_layout.Build(engine);
    // An opaque fill over the whole screen on top (a fade at its darkest) hides the cameras and
    // every element under it: the target is filled with its colour instead.
    const std::optional<UIRenderer::Cover> cover = m_ui->FindCover(m_layout, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, width, height);
    // Without a camera nothing else would clear the target, so it is filled with black. The alpha
    // is 1 in both cases.
    if (cover || m_cameras.empty()) {
        const Color fill = cover ? cover->color : Color::Black();
        glClearColor(fill.r, fill.g, fill.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (m_recording) RecordClear(drawlist::Target::Frame, fill, true);
    }
    // Camera 0 clears colour and depth; later ones clear only depth and draw over the picture so
    // far. With a cover none of them is drawn.
    for (size_t i = 0; i < m_cameras.size() && !cover; ++i) {
        const Camera& camera = *m_cameras[i];
        m_effects.clear();
        for (const auto& [object, effect] : m_allEffects)
            if (object == &camera.sceneObject()) m_effects.push_back(effect);
        if (m_effects.empty()) {
            DrawCamera(camera, target, i == 0);
        } else {
            // With effects the camera draws into m_scene and clears it whatever its place in the
            // order, since that target may still hold another camera's picture.
            m_scene.Resize(width, height, true);
            DrawCamera(camera, m_scene, true);
            // m_frame and `target` are the same here: a live effect makes draws3D true, which
            // rules out drawing in the window. The last pass is opaque and fills m_frame.
            ApplyEffects(m_effects, m_scene, m_frame);
        }
        ++m_stats.cameras;
    }

    // Overlays: UI canvases, then the immediate-mode textures over everything.
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_stats.drawCalls += m_ui->Draw(m_layout, m_shaders.ui, width, height, cover ? &*cover : nullptr);
    m_stats.fullScreenBlended += m_ui->FullScreenDraws();
    for (const Immediate::Quad& q : Immediate::Queued()) {
        // An invisible quad would still cost the blending of a whole screen.
        if (q.tint.a <= 0) continue;
        DrawFullScreen(m_shaders.blit, m_cache->Texture(q.texture), q.tint);
        if (m_recording) RecordFullScreen(drawlist::Target::Frame, m_cache->Texture(q.texture), drawlist::Blend::Alpha, q.tint);
        ++m_stats.fullScreenBlended;
    }
    // Counted after the cameras, the UI and the immediate quads have all added to the frame's
    // number.
    m_passes.Add(m_stats.fullScreenBlended);
    const long long meshesMade = m_cache->MeshUploads() - meshUploads, texturesMade = m_cache->TextureUploads() - textureUploads;
    if (loadFrame) {
        m_uploads.atLoad += meshesMade + texturesMade;
    } else {
        m_uploads.inPlayMeshes += meshesMade;
        m_uploads.inPlayTextures += texturesMade;
    }

    // The overlays turned depth writes off, and the next frame's glClear needs them on to reset
    // the depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Every 120 frames, about two seconds at 60 Hz, and only after drawing, because the mesh items
    // of this frame point into the cache's entries.
    if (++m_frameSweep >= 120) {
        m_frameSweep = 0;
        m_cache->Sweep();
    }
    // Set last, so that during the first frame the tests above still see that no frame came
    // before.
    m_haveFrame = true;
    CheckErrors("frame");
}

void Renderer::Present(int windowWidth, int windowHeight) {
    if (!m_haveFrame) return;
    // Noted even when nothing is copied, because ReadPixels must refuse a window frame after this
    // point.
    m_presented = true;
    if (m_frameInWindow) return;  // already there
    // A textured quad rather than glBlitFramebuffer: Mesa builds its blit shaders on first use,
    // which costs a third of the start-up budget, while this program is already in use.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    // With blending off, the alpha left in m_frame has no influence on what the window shows.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    DrawFullScreen(m_shaders.blit, m_frame.color, Color::White());
    // The copy is the last command of a recorded frame. Clearing the flag means that presenting
    // the same frame again writes nothing more.
    if (m_recording) {
        RecordFullScreen(drawlist::Target::Window, m_frame.color, drawlist::Blend::Opaque, Color::White());
        m_recorder->EndFrame();
        m_recording = false;
    }
}

bool Renderer::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
    // After the swap a window's back buffer holds nothing defined.
    if (!m_haveFrame || (m_frameInWindow && m_presented)) return false;
    const Target& source = m_frameInWindow ? m_window : m_frame;
    width = source.width, height = source.height;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.fbo);
    // Rows are read without padding, to match the row size used for the buffer and the flip below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's first row is the bottom one.
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in; with five rows, 0 and 4 change places, then 1 and 3, and row
    // 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &rgba[static_cast<size_t>(y) * row];
        uint8_t* b = &rgba[static_cast<size_t>(height - 1 - y) * row];
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // A frame target has no meaning for alpha once shown: the window shows it opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return CheckErrors("read-back");
}

// [SECTION] Camera

void Renderer::SetBlend(BlendMode mode, bool twoSided) {
    // Sets all three pieces of state, culling, blending and depth writes, so the result does not
    // depend on the program used before.
    if (twoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    switch (mode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            break;
        case BlendMode::Transparent:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that an opaque target stays opaque: half-transparent
            // over 1 gives 0.5 + 0.5 * 1 = 1, where the colour factors would give 0.25 + 0.5 =
            // 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Blended surfaces are still tested against the opaque depths but write none, so one
            // of them cannot hide another that is drawn later.
            glDepthMask(GL_FALSE);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Adds the colour scaled by its alpha, so red 0.8 at alpha 0.5 adds 0.4, and leaves
            // the target's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            break;
    }
}

void Renderer::UseProgram(const SceneProgram& p, const Material& material, const Matrix4& viewProjection,
                          const Matrix4& model, bool hasNormals, const Color& tint) {
    // Light, fog, camera and blend state are set only when the program changes. That holds only
    // while the view stays the same and nobody else calls glUseProgram, so SetUpView resets
    // m_currentProgram for each camera.
    if (m_currentProgram != &p) {
        m_currentProgram = &p;
        glUseProgram(p.program->id());
        const Atmosphere& rs = Atmosphere::Get();
        // _AmbientColor tints the scene's ambient light, so white (or never set) leaves it as it is.
        Color ambient = rs.ambientLight;
        if (Shader::HasSharedColor("_AmbientColor")) {
            const Color tint = Shader::SharedColor("_AmbientColor");
            ambient = Color{ambient.r * tint.r, ambient.g * tint.g, ambient.b * tint.b, ambient.a};
        }
        // A light direction of zero length cannot be normalised; straight down stands in for it.
        const Vector3 light = glm::length(rs.lightDirection) > 0 ? glm::normalize(rs.lightDirection) : Vector3(0, -1, 0);
        glUniform3f(p.lightDir, light.x, light.y, light.z);
        glUniform3f(p.lightColor, rs.lightColor.r, rs.lightColor.g, rs.lightColor.b);
        glUniform3f(p.ambient, ambient.r, ambient.g, ambient.b);
        // Additive draws go without fog, because blending their colour towards the fog's would add
        // that colour to the picture as light.
        glUniform1i(p.fogOn, rs.fog && p.blend != BlendMode::Additive);
        glUniform3f(p.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
        glUniform2f(p.fogRange, rs.fogStartDistance, rs.fogEndDistance);
        glUniform3f(p.cameraPos, m_cameraPos.x, m_cameraPos.y, m_cameraPos.z);
        glUniform3f(p.cameraForward, m_cameraForward.x, m_cameraForward.y, m_cameraForward.z);
        glUniform1i(p.mainTex, 0);
        SetBlend(p.blend, p.twoSided);
    }
    const Matrix4 mvp = viewProjection * model;
    glUniformMatrix4fv(p.mvp, 1, GL_FALSE, &mvp[0][0]);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &model[0][0]);
    // The inverse transpose keeps normals at right angles to a surface that is scaled unevenly:
    // under a scale of (2, 1, 1), the normal (1, 1, 0) becomes (0.5, 1, 0).
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
    // A mesh without normals is drawn unlit even by a lit program, as it has nothing of its own to
    // light.
    glUniform1i(p.useLight, p.lit && hasNormals);
    const Color c = material.color();
    glUniform4f(p.color, c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
    glActiveTexture(GL_TEXTURE0);
    // The cache may upload the texture at this point if it is new or its version changed.
    // DrawDynamic replaces both this binding and the colour above after the call.
    glBindTexture(GL_TEXTURE_2D, m_cache->Texture(material.MainTex()));
}

void Renderer::DrawCamera(const Camera& camera, const Target& target, bool clearColor) {
    // The order matters: SetUpView provides the position and direction GatherMeshes measures depth
    // with, the budget is fitted before DrawMeshes sorts the lists because it holds pointers to
    // their items, and blended sprites, trails and particles come last to lie over the meshes.
    BeginCamera(camera, target, clearColor);
    Quaternion rotation;
    const Matrix4 viewProjection = SetUpView(camera, target, rotation);
    const int fullTriangles = GatherMeshes(camera, target);
    FitTriangleBudget(fullTriangles);
    DrawMeshes(viewProjection);
    DrawDynamic(camera, rotation, viewProjection);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void Renderer::BeginCamera(const Camera& camera, const Target& target, bool clearColor) {
    // Remembered so that RecordScene can tell which target the scene commands belong to.
    m_drawTarget = &target;
    if (m_recording) RecordClear(&target == &m_scene ? drawlist::Target::Scene : drawlist::Target::Frame, camera.backgroundColor, clearColor);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.width, target.height);
    // Set again for each camera, because effects and overlays switch the depth test and culling
    // off. The depth mask has to be on before the clear below.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    if (clearColor) {
        const Color& bg = camera.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // The earlier picture stays while its depths go, so nothing an earlier camera drew can
        // hide what this one draws.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

// Sets the camera's place for the programs; returns its view-projection and, in `rotation`, its turn.
Matrix4 Renderer::SetUpView(const Camera& camera, const Target& target, Quaternion& rotation) {
    const Transform& t = camera.transform();
    m_cameraPos = t.Position();
    rotation = t.Rotation();
    m_cameraForward = rotation * Vector3(0, 0, 1);
    const float aspect = static_cast<float>(target.width) / static_cast<float>(target.height);
    const Matrix4 projection =
        glm::perspective(camera.fieldOfView * kDeg2Rad, aspect, std::max(1e-4f, camera.nearClip), camera.farClip);
    // The camera's place has changed, so the uniforms in every program are out of date; null makes
    // the next UseProgram send them.
    m_currentProgram = nullptr;
    return projection * ViewMatrix(m_cameraPos, rotation);
}

// Sorts the meshes in view into m_opaque and m_transparent; returns their triangles at full detail.
int Renderer::GatherMeshes(const Camera& camera, const Target& target) {
    m_opaque.clear();
    m_transparent.clear();
    int fullTriangles = 0;
    // Pixels per world unit at depth 1, for the size of a mesh on screen.
    const float pixelsAtUnitDepth = static_cast<float>(target.height) * 0.5f / std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    for (const MeshRenderer* r : m_meshRenderers) {
        const GpuMeshLods& lods = m_cache->Mesh(r->mesh);
        if (lods.full.indexCount == 0) continue;
        const SceneProgram& program = m_shaders.ForMaterial(r->material->shader());
        // Blended and fully transparent: nothing would show.
        if (program.blend != BlendMode::Opaque && r->material->color().a * r->tint.a <= 0) continue;
        const Matrix4 model = r->transform().LocalToWorld();
        const Vector3 at(model * Vector4(lods.centre, 1));
        // Depth runs along the viewing direction and is not the straight distance, so it can be
        // compared with the clip planes and used for the projected size.
        const float depth = glm::dot(at - m_cameraPos, m_cameraForward);
        // The columns of the matrix show how far each axis is stretched; the largest keeps the
        // sphere around the mesh under uneven scale.
        const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])), glm::length(Vector3(model[2]))});
        // Behind the camera or beyond the far plane by more than its size: nothing to draw.
        const float reach = lods.radius * scale;
        // With a reach of 2, a mesh at depth -1 is kept and one at -3 is dropped. The sides of the
        // view are not tested here.
        if (depth < -reach || depth - reach > camera.farClip) continue;
        // When the camera is inside the sphere or level with it the formula gives no useful size,
        // so a huge value keeps such a mesh at full detail.
        const float pixels = depth > reach ? reach / depth * pixelsAtUnitDepth : 1e9f;
        // The item points into the cache's unordered_map, which does not move its elements when
        // others are inserted. Only erasing an entry would break the pointers.
        MeshItem item{&program, r->material.get(), &lods.full, &lods, model, depth, pixels, r->tint};
        // Counts the full mesh for now; `mesh` starts at full and only FitTriangleBudget changes
        // it.
        fullTriangles += lods.full.indexCount / 3;
        (program.blend == BlendMode::Opaque ? m_opaque : m_transparent).push_back(item);
    }
    return fullTriangles;
}

// Over the triangle budget, the meshes smallest on screen draw coarse until it is met.
void Renderer::FitTriangleBudget(int fullTriangles) {
    if (fullTriangles <= kTriangleBudget) return;
    m_bySize.clear();
    for (auto* list : {&m_opaque, &m_transparent})
        for (MeshItem& item : *list)
            if (item.lods->coarse.indexCount > 0 && item.pixels < kCoarseBelowPixels) m_bySize.push_back(&item);
    // Sorts pointers, so the items stay where they are. The smallest go first because the loss of
    // detail shows least on them.
    std::sort(m_bySize.begin(), m_bySize.end(), [](const MeshItem* a, const MeshItem* b) { return a->pixels < b->pixels; });
    for (MeshItem* item : m_bySize) {
        // With 70000 triangles and savings of 8000 and then 5000, two swaps reach 57000 and the
        // rest stay full. If the candidates run out first, the camera is drawn over budget.
        if (fullTriangles <= kTriangleBudget) break;
        fullTriangles -= (item->lods->full.indexCount - item->lods->coarse.indexCount) / 3;
        item->mesh = &item->lods->coarse;
    }
}

void Renderer::DrawMeshes(const Matrix4& viewProjection) {
    // Opaque grouped by program to save switches; transparent by queue, then back to front.
    InsertionSort(m_opaque, [](const MeshItem& a, const MeshItem& b) { return a.program < b.program; });
    // An item with drawOrder 1 comes before one with 2 whatever their depths; within the same
    // order, depth 20 comes before depth 5, so nearer surfaces blend over farther ones.
    InsertionSort(m_transparent, [](const MeshItem& a, const MeshItem& b) {
        if (a.material->drawOrder != b.material->drawOrder) return a.material->drawOrder < b.material->drawOrder;
        return a.distance > b.distance;
    });
    for (const auto* list : {&m_opaque, &m_transparent}) {
        for (const MeshItem& item : *list) {
            UseProgram(*item.program, *item.material, viewProjection, item.model, item.mesh->hasNormals, item.tint);
            if (m_recording) {
                const GpuMesh& m = *item.mesh;
                // The mesh is made known to the recorder before its id is asked for, and by
                // serial, since buffer names can be reused.
                m_recorder->NoteMesh(m.serial, m.vbo, m.ibo, m.indexCount);
                const Color c = item.material->color();
                RecordScene(drawlist::Op::Mesh, *item.program, m_cache->Texture(item.material->MainTex()), viewProjection, item.model,
                            m.hasNormals, {c.r * item.tint.r, c.g * item.tint.g, c.b * item.tint.b, c.a * item.tint.a},
                            m_recorder->MeshId(m.serial), 0, static_cast<uint32_t>(m.indexCount));
            }
            glBindVertexArray(item.mesh->vao);
            glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
            ++m_stats.drawCalls;
            m_stats.triangles += item.mesh->indexCount / 3;
        }
    }
}

void Renderer::DrawDynamic(const Camera& camera, const Quaternion& rotation, const Matrix4& viewProjection) {
    // Stored before BuildDynamic, because CoversView projects the sprites with it.
    m_viewProjection = viewProjection;
    // Sprites, trails and particles: one upload, a draw per renderer.
    BuildDynamic(camera, m_cameraPos, rotation * Vector3(1, 0, 0), rotation * Vector3(0, 1, 0));
    if (!m_dynamicItems.empty()) {
        glBindVertexArray(m_dynamic->vao());
        // Must follow the vertex array binding, as the index buffer is attached to whichever array
        // is bound.
        m_quadIndices->Bind(m_dynamicVertices.size() / 4);
        // UseProgram wants a material, but these items carry a finished colour and texture, which
        // the lines after the call put in place of this one's.
        static const Material plain("Unlit");
        // Drawn in the order they were built and not sorted by depth: sprites by their draw order,
        // then trails, then particles.
        for (const DynamicItem& item : m_dynamicItems) {
            UseProgram(*item.program, plain, viewProjection, Matrix4(1), false);
            glUniform4f(item.program->color, item.tint.r, item.tint.g, item.tint.b, item.tint.a);
            glBindTexture(GL_TEXTURE_2D, item.texture);
            if (m_recording)
                RecordScene(drawlist::Op::Stream, *item.program, item.texture, viewProjection, Matrix4(1), false, item.tint, 0,
                            item.firstQuad, item.quadCount);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstQuad) * 6 * sizeof(uint32_t)));
            ++m_stats.drawCalls;
            m_stats.triangles += static_cast<int>(item.quadCount * 2);
        }
    }
}

// [SECTION] Dynamic geometry

void Renderer::BeginDynamic(const SceneProgram& program, GLuint texture, const Color& tint) {
    // Notes the number of the next quad; PushQuad then extends the last item. Quads must therefore
    // follow their own BeginDynamic, before that of the next renderer.
    const auto quad = static_cast<uint32_t>(m_dynamicVertices.size() / 4);
    m_dynamicItems.push_back({&program, texture, tint, quad, 0});
}

void Renderer::PushQuad(const Vector3 (&corners)[4], const Color (&colors)[4], const Vector2 (&uvs)[4]) {
    for (int i = 0; i < 4; ++i) {
        DynamicVertex v;
        std::memcpy(v.position, &corners[i].x, sizeof v.position);
        v.color[0] = ColorByte(colors[i].r), v.color[1] = ColorByte(colors[i].g);
        v.color[2] = ColorByte(colors[i].b), v.color[3] = ColorByte(colors[i].a);
        v.uv[0] = uvs[i].x, v.uv[1] = uvs[i].y;
        m_dynamicVertices.push_back(v);
    }
    m_dynamicItems.back().quadCount += 1;
}

bool Renderer::CoversView(std::vector<DynamicVertex>::const_iterator quad) const {
    // A quad whose corners all lie outside the view, one in each quarter around it, covers it:
    // what full-screen tints and banners do.
    int quarters = 0;
    for (int i = 0; i < 4; ++i) {
        const Vector4 clip = m_viewProjection * Vector4(quad[i].position[0], quad[i].position[1], quad[i].position[2], 1);
        // A corner on or behind the camera's plane would change sides in the division, so such a
        // quad is not counted.
        if (clip.w <= 0) return false;
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        // Corners at (-2, -1.5), (2, -1.5), (2, 1.5) and (-2, 1.5) set 1, 2, 4 and 8, which make
        // 15. A large quad turned so that a corner lies at (0, -3) is not recognised; the answer
        // only feeds the statistics.
        if (x <= -1 && y <= -1) quarters |= 1;
        else if (x >= 1 && y <= -1) quarters |= 2;
        else if (x >= 1 && y >= 1) quarters |= 4;
        else if (x <= -1 && y >= 1) quarters |= 8;
    }
    return quarters == 15;
}

void Renderer::AddSprite(const Sprite& sprite) {
    const Transform& t = sprite.transform();
    const Vector2 h = sprite.size * 0.5f;
    // The corners lie in the sprite's own plane and follow its transform, without turning to the
    // camera. A size of (2, 1) reaches from -1 to 1 and from -0.5 to 0.5 before that.
    const Vector3 corners[4] = {t.ToWorld({-h.x, -h.y, 0}), t.ToWorld({h.x, -h.y, 0}),
                                t.ToWorld({h.x, h.y, 0}), t.ToWorld({-h.x, h.y, 0})};
    const Color white = Color::White();
    const Color colors[4] = {white, white, white, white};
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The sprite's colour goes into the item's tint, which is why the vertices are white.
    BeginDynamic(sprite.additive ? m_shaders.additive : m_shaders.sprite, m_cache->Texture(sprite.sprite), sprite.color);
    PushQuad(corners, colors, uvs);
}

void Renderer::AddTrail(const TrailRenderer& trail, const Vector3& cameraPos) {
    // Newest first, starting at the object itself so the strip reaches the blade.
    m_trailPoints.clear();
    m_trailPoints.push_back(trail.transform().Position());
    const auto& points = trail.points();
    // The points are walked from the back, and one closer than 1e-5 to the last kept is dropped,
    // because it would give the strip no direction.
    for (size_t i = points.size(); i-- > 0;)
        if (glm::distance(points[i].position, m_trailPoints.back()) > 1e-5f) m_trailPoints.push_back(points[i].position);
    const size_t n = m_trailPoints.size();
    // Returning before BeginDynamic avoids leaving an item without quads.
    if (n < 2) return;
    float total = 0;
    for (size_t i = 1; i < n; ++i) total += glm::distance(m_trailPoints[i - 1], m_trailPoints[i]);
    if (total <= 0) return;

    const Material* material = trail.material.get();
    // Without a material the trail is drawn with the unlit transparent program and a white
    // texture, so only its own colours show.
    BeginDynamic(material ? m_shaders.ForMaterial(material->shader()) : m_shaders.unlitTransparent,
                 m_cache->Texture(material ? material->MainTex() : nullptr), material ? material->color() : Color::White());
    Vector3 previousSide{0};
    Color previousColor{};
    float along = 0, previousT = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += glm::distance(m_trailPoints[i - 1], m_trailPoints[i]);
        // Measures by length and not by point number: segments of 1 and 3 give t = 0, 0.25 and 1,
        // so a width going from 0.4 to 0 passes 0.3 at the middle point.
        const float t = along / total;
        // Inner points take the direction between their two neighbours, which smooths the bends;
        // the ends use their single segment.
        const Vector3 tangent = m_trailPoints[std::min(i + 1, n - 1)] - m_trailPoints[i > 0 ? i - 1 : 0];
        // At right angles to both the trail and the line to the camera, so the strip shows its
        // broad side to the viewer.
        Vector3 side = glm::cross(tangent, cameraPos - m_trailPoints[i]);
        const float len = glm::length(side);
        side = len > 1e-8f ? side / len : previousSide;
        side *= 0.5f * (trail.startWidth + (trail.endWidth - trail.startWidth) * t);
        const Color color = Lerp(trail.startColor, trail.endColor, t);
        if (i > 0) {
            const Vector3& a = m_trailPoints[i - 1];
            const Vector3& b = m_trailPoints[i];
            // Each quad starts with the very edge the one before ended on, so the strip has no
            // gaps; n points make n - 1 quads.
            const Vector3 corners[4] = {a - previousSide, b - side, b + side, a + previousSide};
            const Color colors[4] = {previousColor, color, color, previousColor};
            const Vector2 uvs[4] = {{previousT, 0}, {t, 0}, {t, 1}, {previousT, 1}};
            PushQuad(corners, colors, uvs);
        }
        previousSide = side;
        previousColor = color;
        previousT = t;
    }
}

void Renderer::AddParticles(const ParticleSystem& system, const Vector3& right, const Vector3& up) {
    const Material* material = system.material.get();
    // All particles of a system share one item, and so one draw call; without a material they are
    // additive and white.
    BeginDynamic(material ? m_shaders.ForMaterial(material->shader()) : m_shaders.additive,
                 m_cache->Texture(material ? material->MainTex() : nullptr), material ? material->color() : Color::White());
    const Matrix4 toWorld = system.worldSpace ? Matrix4(1) : system.transform().LocalToWorld();
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const ParticleSystem::Particle& p : system.particles()) {
        // Only the centre goes through the system's transform. Size and turn are applied along the
        // camera's axes, so scaling the object spreads the particles without enlarging them.
        const Vector3 centre = system.worldSpace ? p.position : Vector3(toWorld * Vector4(p.position, 1));
        const float half = p.size * 0.5f;
        const float c = std::cos(p.rotation * kDeg2Rad) * half, s = std::sin(p.rotation * kDeg2Rad) * half;
        // Turns the camera's right and up by the particle's angle: at 90 degrees r becomes up and
        // u becomes minus right, each half a size long.
        const Vector3 r = right * c + up * s, u = up * c - right * s;
        const Vector3 corners[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
        const Color colors[4] = {p.color, p.color, p.color, p.color};
        PushQuad(corners, colors, uvs);
    }
}

void Renderer::BuildDynamic(const Camera&, const Vector3& cameraPos, const Vector3& right, const Vector3& up) {
    m_dynamicVertices.clear();
    m_dynamicItems.clear();
    for (const Sprite* s : m_sprites) {
        AddSprite(*s);
        // AddSprite pushes exactly one quad each time, so the last four vertices are this
        // sprite's.
        if (CoversView(m_dynamicVertices.end() - 4)) ++m_stats.fullScreenBlended;
    }
    for (const TrailRenderer* t : m_trails) AddTrail(*t, cameraPos);
    for (const ParticleSystem* p : m_particles) AddParticles(*p, right, up);
    // With nothing to draw there is no upload, and the empty item list makes DrawDynamic skip its
    // draws.
    if (m_dynamicVertices.empty()) {
        m_dynamicItems.clear();
        return;
    }
    m_dynamic->Upload(m_dynamicVertices.data(), m_dynamicVertices.size() * sizeof(DynamicVertex));
    if (m_recording)
        m_recorder->Stream(drawlist::Stream::Scene, m_dynamicVertices.data(), m_dynamicVertices.size() * sizeof(DynamicVertex));
}

// [SECTION] Effects and screen quads

void Renderer::DrawFullScreen(const ScreenProgram& program, GLuint texture, const Color& tint) {
    // Blending and the framebuffer are left as the caller set them: Present and ApplyEffects draw
    // opaque, the immediate quads blended.
    glUseProgram(program.program->id());
    glUniform2f(program.screenSize, 1, 1);
    glUniform1f(program.depth, 0);
    glUniform4f(program.tint, tint.r, tint.g, tint.b, tint.a);
    glUniform1i(program.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(m_fullScreenVao);
    // The vertex array has no colours, so the attribute takes this constant white and the tint
    // alone colours the quad.
    glVertexAttrib4f(kColor, 1, 1, 1, 1);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    ++m_stats.drawCalls;
}

void Renderer::ApplyEffects(const std::vector<const PostEffect*>& effects, const Target& source, const Target& destination) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const Target* from = &source;
    for (size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        // The passes alternate between two targets, since a texture must not be read while it is
        // being drawn to: three effects go scene, effect, scene, destination, and a single one
        // goes straight to the destination. The source must therefore be m_scene, whose contents
        // may be overwritten.
        const Target* to = last ? &destination : (from == &m_effect ? &m_scene : &m_effect);
        if (!last && to == &m_effect) m_effect.Resize(source.width, source.height, false);
        glBindFramebuffer(GL_FRAMEBUFFER, to->fbo);
        glViewport(0, 0, to->width, to->height);
        const Material& m = *effects[i]->material;
        if (m.shader() == "ChromaticAberration") {
            const ScreenProgram& p = m_shaders.chromaticAberration;
            // A uniform goes to the program in use, so it is selected before the offset is set;
            // selecting it again in DrawFullScreen keeps the value.
            glUseProgram(p.program->id());
            glUniform1f(p.offset, m.GetFloat("_AberrationOffset"));
            DrawFullScreen(p, from->color, Color::White());
            if (m_recording) RecordFullScreen(RecordedTarget(*to), from->color, drawlist::Blend::Opaque, Color::White(), m.GetFloat("_AberrationOffset"));
        } else {
            // The picture is still copied on, otherwise the next pass or the destination would be
            // left without it.
            WarnOnce("renderer: image effect shader \"" + m.shader() + "\" is unknown; the camera image is shown as is");
            DrawFullScreen(m_shaders.blit, from->color, Color::White());
            if (m_recording) RecordFullScreen(RecordedTarget(*to), from->color, drawlist::Blend::Opaque, Color::White());
        }
        from = to;
    }
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::gl

// [SECTION] Draw-list recording

namespace engine::gl {

drawlist::Target Renderer::RecordedTarget(const Target& target) const {
    // Targets are told apart by address, so callers must pass the members themselves and not
    // copies. Anything other than m_scene and m_effect is recorded as the frame.
    return &target == &m_scene ? drawlist::Target::Scene : &target == &m_effect ? drawlist::Target::Effect : drawlist::Target::Frame;
}

uint32_t Renderer::RecordedTexture(GLuint texture) const {
    // The colour textures of the renderer's own targets are recorded by role instead of by GL
    // name, because a resize gives them new names.
    for (const Target* t : {&m_frame, &m_scene, &m_effect})
        if (texture == t->color) return drawlist::kTargetTexture + static_cast<uint32_t>(RecordedTarget(*t));
    return texture;
}

void Renderer::RecordScene(drawlist::Op op, const SceneProgram& p, GLuint texture, const Matrix4& viewProjection,
                           const Matrix4& model, bool hasNormals, const Color& color, uint32_t mesh, uint32_t first,
                           uint32_t count) {
    // Repeats the choices UseProgram makes about light, ambient tint, fog and normals. A change to
    // those rules there has to be made here too, or the recording will differ from the screen.
    drawlist::Command c{};
    c.op = op;
    c.target = m_drawTarget ? RecordedTarget(*m_drawTarget) : drawlist::Target::Frame;
    c.blend = p.blend == BlendMode::Opaque ? drawlist::Blend::Opaque
              : p.blend == BlendMode::Additive ? drawlist::Blend::Additive : drawlist::Blend::Alpha;
    const Atmosphere& rs = Atmosphere::Get();
    c.flags = drawlist::kDepthTest | (p.blend == BlendMode::Opaque ? drawlist::kDepthWrite : 0u) | (p.twoSided ? 0u : drawlist::kCull) |
              (p.lit && hasNormals ? drawlist::kLit : 0u) | (rs.fog && p.blend != BlendMode::Additive ? drawlist::kFog : 0u);
    c.texture = RecordedTexture(texture);
    c.mesh = mesh, c.first = first, c.count = count;
    c.color[0] = color.r, c.color[1] = color.g, c.color[2] = color.b, c.color[3] = color.a;
    const Matrix4 mvp = viewProjection * model;
    std::memcpy(c.mvp, &mvp[0][0], sizeof c.mvp);
    std::memcpy(c.model, &model[0][0], sizeof c.model);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    std::memcpy(c.normalMatrix, &normalMatrix[0][0], sizeof c.normalMatrix);
    Color ambient = rs.ambientLight;
    if (Shader::HasSharedColor("_AmbientColor")) {
        const Color tint = Shader::SharedColor("_AmbientColor");
        ambient = Color{ambient.r * tint.r, ambient.g * tint.g, ambient.b * tint.b, ambient.a};
    }
    const Vector3 light = glm::length(rs.lightDirection) > 0 ? glm::normalize(rs.lightDirection) : Vector3(0, -1, 0);
    const float values[] = {light.x, light.y, light.z, rs.lightColor.r, rs.lightColor.g, rs.lightColor.b, ambient.r, ambient.g, ambient.b,
                            rs.fogColor.r, rs.fogColor.g, rs.fogColor.b, rs.fogStartDistance, rs.fogEndDistance,
                            m_cameraPos.x, m_cameraPos.y, m_cameraPos.z, m_cameraForward.x, m_cameraForward.y, m_cameraForward.z};
    // The 20 floats are copied in one go over the fields from lightDir up to aberrationOffset. The
    // assertion catches a different size but not a different order, so the list must follow the
    // order of the struct.
    static_assert(sizeof values == offsetof(drawlist::Command, aberrationOffset) - offsetof(drawlist::Command, lightDir));
    std::memcpy(c.lightDir, values, sizeof values);
    m_recorder->Add(c);
}

void Renderer::RecordClear(drawlist::Target target, const Color& color, bool clearColor) {
    drawlist::Command c{};
    c.op = drawlist::Op::Clear;
    c.target = target;
    // Without the flag the command stands for a clear of depth alone, as for the second and later
    // cameras.
    c.flags = clearColor ? static_cast<uint32_t>(drawlist::kClearColor) : 0u;
    c.color[0] = color.r, c.color[1] = color.g, c.color[2] = color.b, c.color[3] = 1;
    m_recorder->Add(c);
}

void Renderer::RecordFullScreen(drawlist::Target target, GLuint texture, drawlist::Blend blend, const Color& tint, float aberration) {
    drawlist::Command c{};
    c.op = drawlist::Op::FullScreen;
    c.target = target;
    c.blend = blend;
    c.texture = RecordedTexture(texture);
    c.color[0] = tint.r, c.color[1] = tint.g, c.color[2] = tint.b, c.color[3] = tint.a;
    // A negative offset means a plain copy; zero still marks the pass as an aberration pass.
    if (aberration >= 0) c.flags = drawlist::kAberration, c.aberrationOffset = aberration;
    m_recorder->Add(c);
}

}  // namespace engine::gl
