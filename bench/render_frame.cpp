// Frame render time of the desktop backend under the worst load of a round (40 fruit, 200
// pieces, 500 particles, the blade, a full HUD, chromatic aberration on) at 1280x720, against
// a bare GL loop that draws the same triangles with the same shaders and nothing else; and the
// frames of a real Arcade round, which bench/round_frame.sh sets beside a bare GL replay of them.
// Run under Xvfb (bench/render.sh) or with SDL_VIDEODRIVER=offscreen.
// Sections, each opening with a "// [SECTION] " line: Engine frame, Bare loop, Arcade round.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "bench/AllocationCounter.h"
#include "bench/BenchFolders.h"
#include "bench/BenchGame.h"
#include "content/Content.h"
#include "engine/Log.h"
#include "engine/Report.h"
#include "content/procedural/FruitMeshes.h"
#include "content/scenes/SceneKit.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "desktop/DesktopBackend.h"
#include "gl/GpuCache.h"
#include "gl/MeshSimplify.h"
#include "gl/Shaders.h"
#include "gl/TextAtlas.h"
#include "gl/VertexBuffer.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"
#include "engine/ui/UILayout.h"

#include <SDL2/SDL.h>

namespace {

using namespace engine;
namespace proc = content::procedural;
namespace kit = content::kit;
using Clock = std::chrono::steady_clock;

// Both stay 0 until their benchmark has run, and main() prints the ratio when both are above 0.
// Google Benchmark may call a function several times while it settles the iteration count; each
// call overwrites its median, so the last one stands.
double g_engineMedian = 0, g_bareMedian = 0;

// [SECTION] Engine frame

MeshPtr ToMesh(const proc::MeshData& d) {
    // Copies the arrays into a new shared Mesh on each call, so two calls with the same data give
    // two separate meshes.
    auto m = std::make_shared<Mesh>();
    m->positions = d.positions;
    m->normals = d.normals;
    m->colors = d.colors;
    m->uvs = d.uvs;
    m->indices = d.indices;
    return m;
}

// Needs a live Engine, since it ends by running frames on Engine::Current(). Both worst-load
// benchmarks build their scene here, so a change to the load reaches both sides of the comparison;
// camera, fog and aberration values are repeated by hand in the bare loop and must be changed
// there too.
void BuildWorstLoad() {
    SceneObject& cameraObject = CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0, 0, -10});
    cameraObject.Add<Camera>();
    auto& aberration = cameraObject.Add<PostEffect>();
    // The presence of the variable is what counts: any value, even an empty one, turns the effect
    // off.
    aberration.SetEnabled(!std::getenv("BENCH_NO_ABERRATION"));
    aberration.material = std::make_shared<Material>("ChromaticAberration");
    aberration.material->SetFloat("_AberrationOffset", 0.01f);
    Atmosphere::Get().fog = true;
    Atmosphere::Get().fogEndDistance = 40;

    auto lit = std::make_shared<Material>("Lit");
    std::vector<MeshPtr> whole, pieces;
    // One whole mesh per fruit kind, and each half of each of its cut sets, cut from that same
    // mesh.
    for (int k = 0; k < proc::kFruitKindCount; ++k) {
        const auto kind = static_cast<proc::FruitKind>(k);
        const proc::MeshData mesh = proc::MakeFruitMesh(kind);
        whole.push_back(ToMesh(mesh));
        for (const auto& set : proc::MakePieceSets(mesh, proc::GetFruitLook(kind).cap))
            for (const auto& half : set.halves) pieces.push_back(ToMesh(half));
    }
    // BENCH_LOW_POLY=1 swaps in spheres of 768 triangles, to see what the mesh budget costs.
    if (std::getenv("BENCH_LOW_POLY")) {
        proc::MeshData sphere;
        // 16 x 24 cells of two triangles make the 768. The loops run to rings and segments
        // inclusive, giving 17 x 25 = 425 vertices: the last column repeats the first in place, so
        // the indices below need no wrap-around.
        const int rings = 16, segments = 24;
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s) {
                const float theta = 3.14159265f * static_cast<float>(r) / rings, phi = 6.2831853f * static_cast<float>(s) / segments;
                // On a unit sphere the position is also the normal, so n serves as both.
                const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                sphere.positions.push_back(n);
                sphere.normals.push_back(n);
                sphere.colors.push_back({0.8f, 0.2f, 0.1f, 1});
                sphere.uvs.push_back({0, 0});
            }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                // Vertices are stored ring by ring, 25 to a ring, so b is the vertex one ring
                // below a. For r = 1, s = 2: a = 27 and b = 52, giving triangles 27, 28, 52 and
                // 52, 28, 53.
                const auto a = static_cast<uint32_t>(r * (segments + 1) + s), b = a + segments + 1;
                sphere.indices.insert(sphere.indices.end(), {a, a + 1, b, b, a + 1, b + 1});
            }
        // fill keeps the vector sizes, so the modulo picks below still work. ToMesh is evaluated
        // once per call, so all whole fruit share one sphere mesh and all pieces share another.
        std::fill(whole.begin(), whole.end(), ToMesh(sphere));
        std::fill(pieces.begin(), pieces.end(), ToMesh(sphere));
    }
    // Lays objects out in rows of ten across x -8 to 8 and y -4 to 4. For i = 13 of 40: column 3,
    // row 1 of rows 0 to 3, so x = -8 + 16 * 3 / 9 = -2.67 and y = -4 + 8 * 1 / 3 = -1.33. The
    // max() avoids a division by zero when everything fits in one row.
    auto place = [&](const MeshPtr& mesh, int i, int count, float z, float scale) {
        SceneObject& o = CreateObject("fruit");
        const int columns = 10;
        o.transform().SetPosition({-8.0f + 16.0f * static_cast<float>(i % columns) / (columns - 1),
                                   -4.0f + 8.0f * static_cast<float>(i / columns) / std::max(1, (count - 1) / columns), z});
        // Neither 37 nor 53 shares a factor with 360, so neighbouring objects get well-spread
        // angles that are the same in each run: i = 10 gives 10 and 170 degrees.
        o.transform().SetEulerAngles({static_cast<float>(i * 37 % 360), static_cast<float>(i * 53 % 360), 0});
        o.transform().SetLocalScale(Vector3(scale));
        auto& r = o.Add<MeshRenderer>();
        r.mesh = mesh;
        r.material = lit;
    };
    // At 0 both loops below run no times, which leaves the particles, HUD and blade to be timed
    // alone.
    const int scale = std::getenv("BENCH_NO_MESHES") ? 0 : 1;
    for (int i = 0; i < 40 * scale; ++i) place(whole[static_cast<size_t>(i) % whole.size()], i, 40, 0, 0.7f);
    // The pieces sit at z = 2, behind the fruit at z = 0 as seen from the camera at z = -10, so
    // part of them is hidden by depth.
    for (int i = 0; i < 200 * scale; ++i) place(pieces[static_cast<size_t>(i) % pieces.size()], i, 200, 2, 0.5f);

    auto additive = std::make_shared<Material>("Additive");
    // Ten systems of 50 make the 500 particles. A lifetime of a million seconds and zero speed
    // keep their number and places steady however many frames the benchmark runs.
    for (int s = 0; s < 10; ++s) {
        SceneObject& o = CreateObject("juice");
        o.transform().SetPosition({-6.0f + 1.3f * static_cast<float>(s), 1, -1});
        auto& p = o.Add<ParticleSystem>();
        p.Apply({.startLifetimeMin = 1e6f, .startLifetimeMax = 1e6f, .startSpeedMin = 0, .startSpeedMax = 0,
                 .shapeRadius = 1.5f, .maxParticles = 50, .material = additive});
        // Starting from an empty system leaves room for all 50 under the maxParticles limit of 50.
        p.Clear();
        p.Emit(50);
    }

    SceneObject& canvasObject = CreateObject("HUD");
    canvasObject.Add<ui::Canvas>();
    canvasObject.Add<ui::PointerTargets>();
    // The string serves as both the object's name and the text shown.
    auto text = [&](const char* s, Vector2 anchor, Vector2 position, int size) {
        SceneObject& o = kit::Element(canvasObject, s, {.anchor = anchor, .offset = position, .size = {400, 80}});
        kit::AddText(o, s, size, {.bold = false});
    };
    text("SCORE 128450", {0, 1}, {20, -10}, 48);
    text("BEST 990210", {0, 1}, {20, -80}, 28);
    text("1:27", {0.5f, 1}, {0, -10}, 56);
    text("COMBO x7", {0.5f, 0.5f}, {0, 120}, 64);
    text("+350", {0.5f, 0.5f}, {0, 40}, 40);
    // Steps left from the top right corner, at x offsets of -20, -80 and -140.
    for (int i = 0; i < 3; ++i) {
        SceneObject& life = kit::Element(
            canvasObject, "life", {.anchor = {1, 1}, .offset = {-20.0f - 60.0f * static_cast<float>(i), -20}, .size = {48, 48}});
        life.Add<ui::Image>().color = {0.9f, 0.1f, 0.1f, 1};
    }
    SceneObject& pause = kit::Element(canvasObject, "pause", {.anchor = {1, 0}, .offset = {-20, 20}, .size = {96, 96}});
    pause.Add<ui::Image>().color = {1, 1, 1, 0.8f};
    pause.Add<ui::Button>();
    SceneObject& bar = kit::Element(canvasObject, "bar", {.anchor = {0, 0}, .offset = {20, 20}, .size = {500, 24}});
    auto& fill = bar.Add<ui::Image>();
    fill.type = ui::Image::Type::Filled;
    fill.fill = 0.6f;

    SceneObject& blade = CreateObject("blade");
    blade.Add<TrailRenderer>().Apply({.lifetime = 1e6f, .minPointSpacing = 0.05f, .material = MakeMaterial("Additive")});
    // A frame runs after each move so that the trail meets the 24 positions one after another;
    // setting them all before one frame would show it just the last. Each step is at least 0.5
    // long, well over the 0.05 minimum spacing, and the long lifetime keeps the first points
    // alive.
    for (int i = 0; i < 24; ++i) {
        blade.transform().SetPosition({-6.0f + 0.5f * static_cast<float>(i), std::sin(static_cast<float>(i) * 0.3f) * 2, -2});
        Engine::Current().Frame();
    }
}

// Returns null after marking the benchmark as skipped, so callers must return at once. Without a
// DISPLAY it picks the offscreen driver, but the final 0 leaves an SDL_VIDEODRIVER that is already
// set alone.
std::unique_ptr<Backend> OpenBackend(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    DesktopOptions options;
    // With vsync on, the swap would wait for the display and the frame time would show its refresh
    // rate instead of the work done.
    options.vsync = false;
    // The comma puts both assignments under the if. The height follows at 16:9 in whole numbers:
    // 1920 gives 1080.
    if (const char* w = std::getenv("BENCH_WIDTH")) options.width = std::atoi(w), options.height = options.width * 9 / 16;
    options.audio = false;
    // A benchmark window may not have the focus, and a paused game would have little to time.
    options.pauseWhenInactive = false;
    std::string error;
    auto backend = CreateDesktopBackend(options, error);
    if (!backend) state.SkipWithError(error.c_str());
    return backend;
}

// Takes its own copy to sort, so the caller's frames keep their order. An even count gives the
// upper of the two middle values, 3 for {1, 2, 3, 4}; an empty list gives 0, which main() reads as
// no result.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Builds window, engine and scene outside the timed loop, then keeps its own time for each frame,
// because the library reports a mean and the comparison uses medians.
void BM_EngineWorstLoadFrame(benchmark::State& state) {
    auto backend = OpenBackend(state);
    if (!backend) return;
    EngineConfig config;
    // The engine owns the backend from here; the local pointer is empty, so later uses go through
    // engine.backend().
    config.backend = std::move(backend);
    Engine engine(std::move(config));
    Time::SetTargetFps(0);  // unpaced: the time is the frame's own
    BuildWorstLoad();
    // Warm-up, so that first-use work such as uploads falls outside the timed frames.
    engine.RunFrames(30);
    std::vector<double> frames;
    // push_back below runs before the allocation count is read again, so a vector growing there
    // would be charged to the engine.
    frames.reserve(100000);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = bench::Allocations();
        const auto start = Clock::now();
        engine.Frame();
        // GL calls can return before the work is done; waiting here puts the drawing itself inside
        // the measured time.
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        allocations += bench::Allocations() - before;
    }
    if (const char* shot = std::getenv("BENCH_SCREENSHOT")) SaveScreenshot(engine.backend(), shot);
    g_engineMedian = Median(frames);
    state.counters["median_ms"] = g_engineMedian;
    // The max() guards the division when no frame was timed.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(std::max<size_t>(1, frames.size()));
}
BENCHMARK(BM_EngineWorstLoadFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

// [SECTION] Bare loop
// The bare loop: the scene above taken apart once into GL buffers, then drawn each frame with
// the renderer's programs and no engine in between.

struct BareMesh {
    GLuint vao, vbo, ibo;
    // Number of indices, not triangles, as glDrawElements expects.
    GLsizei count;
    // Taken once when the scene is pulled apart; the bare loop runs no engine frames afterwards,
    // so it stays right.
    Matrix4 model;
};

struct BareVertex {
    // 12 + 12 + 4 + 8 = 36 bytes with no padding. The four colour bytes keep uv on a 4-byte
    // boundary.
    float p[3], n[3];
    uint8_t c[4];
    float uv[2];
};

// Returns the vertex array and hands the two buffers back through vbo and ibo. Needs a current GL
// context, and normals, colours and uvs at least as long as the positions, since all are read with
// the same index.
GLuint UploadMesh(const Mesh& m, GLuint& vbo, GLuint& ibo) {
    std::vector<BareVertex> v(m.positions.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // Copies three floats starting at x, which relies on x, y and z lying next to each other.
        std::memcpy(v[i].p, &m.positions[i].x, 12);
        std::memcpy(v[i].n, &m.normals[i].x, 12);
        const Color c = m.colors[i];
        // Maps 0..1 to 0..255 and drops the fraction, so 0.5 becomes 127. Components must lie
        // within 0..1 to fit a byte; alpha is fixed at opaque.
        v[i].c[0] = static_cast<uint8_t>(c.r * 255), v[i].c[1] = static_cast<uint8_t>(c.g * 255);
        v[i].c[2] = static_cast<uint8_t>(c.b * 255), v[i].c[3] = 255;
        v[i].uv[0] = m.uvs[i].x, v[i].uv[1] = m.uvs[i].y;
    }
    GLuint vao;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(BareVertex)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    // The vertex array remembers the index buffer bound while it is itself bound, so drawing later
    // needs just glBindVertexArray.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(BareVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BareVertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BareVertex, n)));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the bytes, so the shader sees 255 as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(BareVertex, c)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BareVertex, uv)));
    return vao;
}

// Uses two backends: the desktop one supplies the window and GL context, while the engine runs on
// a headless one and just builds the scene. Everything is turned into GL objects before the timed
// loop, which then issues plain GL calls.
void BM_BareWorstLoadFrame(benchmark::State& state) {
    auto backend = OpenBackend(state);
    if (!backend) return;
    EngineConfig config;
    config.backend = std::make_unique<HeadlessBackend>(1280, 720);  // the scene only; drawing is ours
    Engine engine(std::move(config));
    BuildWorstLoad();
    const int w = backend->ScreenWidth(), h = backend->ScreenHeight();

    // Compiling needs the GL context that OpenBackend made current above.
    gl::Shaders shaders;
    if (!shaders.Build()) return state.SkipWithError("shaders");
    std::vector<BareMesh> meshes;
    std::vector<const ParticleSystem*> systems;
    for (const auto& o : engine.objects()) {
        if (auto* r = o->Get<MeshRenderer>()) {
            // The worst load is over the renderer's triangle budget: it draws every dense mesh
            // coarse, so the bare loop draws those same triangles.
            Mesh coarse;
            // Simplification is tried just for meshes at or over the threshold. If it returns
            // false, the full mesh is drawn, so coarse is read only after a success.
            const bool dense = r->mesh->indices.size() / 3 >= gl::GpuCache::kCoarseFromTriangles &&
                               gl::SimplifyByClustering(*r->mesh, gl::GpuCache::kCoarseCells, coarse);
            const Mesh& drawn = dense ? coarse : *r->mesh;
            BareMesh m;
            m.vao = UploadMesh(drawn, m.vbo, m.ibo);
            m.count = static_cast<GLsizei>(drawn.indices.size());
            m.model = o->transform().LocalToWorld();
            meshes.push_back(m);
        }
        // Borrowed pointers: the objects belong to the engine, which outlives the loop that reads
        // the particles.
        if (auto* p = o->Get<ParticleSystem>()) systems.push_back(p);
    }
    // UI: the same glyphs and rectangles, laid out once.
    gl::TextAtlas atlas;
    // The fonts must be loaded before the text is laid out, and the layout must be finished before
    // the atlas pixels are uploaded below.
    atlas.LoadFonts();
    ui::UILayout layout;
    layout.Build(engine);
    gl::TextLayout textLayout;
    std::vector<gl::GlyphQuad> quads;
    for (const ui::UIElement& e : layout.Canvases()[0].elements) {
        if (auto* t = dynamic_cast<const ui::Text*>(e.graphic)) {
            gl::TextStyle style;
            style.pixelSize = t->fontSize;
            textLayout.Layout(atlas, t->text, style, {e.screen.x, e.screen.y, e.screen.width, e.screen.height}, quads);
        } else if (e.graphic) {
            // All four corners share one texture coordinate, so the rectangle samples a single
            // white point of the atlas. That lets rectangles and glyphs go out in one draw call
            // with one texture.
            quads.push_back({e.screen.x, e.screen.y, e.screen.x + e.screen.width, e.screen.y + e.screen.height, gl::TextAtlas::kWhiteU,
                             gl::TextAtlas::kWhiteV, gl::TextAtlas::kWhiteU, gl::TextAtlas::kWhiteV});
        }
    }
    struct UiVertex {
        // 8 + 4 + 8 = 20 bytes; the offsets 0, 8 and 12 given to SetVertexLayout below must follow
        // any change here.
        float x, y;
        uint8_t c[4];
        float u, v;
    };
    std::vector<UiVertex> uiVertices;
    std::vector<uint32_t> quadIndices;
    for (const auto& q : quads) {
        // Index of the quad's first corner. For the second quad b = 4, giving triangles 4, 5, 6
        // and 6, 7, 4.
        const uint32_t b = static_cast<uint32_t>(uiVertices.size());
        uiVertices.push_back({q.x0, q.y0, {255, 255, 255, 255}, q.u0, q.v0});
        uiVertices.push_back({q.x1, q.y0, {255, 255, 255, 255}, q.u1, q.v0});
        uiVertices.push_back({q.x1, q.y1, {255, 255, 255, 255}, q.u1, q.v1});
        uiVertices.push_back({q.x0, q.y1, {255, 255, 255, 255}, q.u0, q.v1});
        quadIndices.insert(quadIndices.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
    }
    // Continues the same pattern up to vertex 8000, that is 2000 quads, because the particles draw
    // from this index buffer too. Their 500 quads need 2000 vertices, which the HUD's quads alone
    // might not cover.
    for (uint32_t b = static_cast<uint32_t>(uiVertices.size()); b < 4 * 2000; b += 4)
        quadIndices.insert(quadIndices.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
    GLuint quadIbo;
    glGenBuffers(1, &quadIbo);
    GLuint atlasTex;
    glGenTextures(1, &atlasTex);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, gl::TextAtlas::kSize, gl::TextAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.Pixels());
    // A one-channel texture would otherwise read alpha as 1. Taking alpha from red lets blending
    // follow the atlas's single byte per texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    // The default minifying filter expects mipmaps; with just level 0 uploaded the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLuint uiVao, uiVbo;
    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)), uiVertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * 4), quadIndices.data(), GL_STATIC_DRAW);
    gl::SetVertexLayout({{0, 2, GL_FLOAT, 0}, {2, 4, GL_UNSIGNED_BYTE, 8}, {3, 2, GL_FLOAT, 12}}, sizeof(UiVertex));
    // Particles: rebuilt and uploaded each frame, as moving ones must be.
    struct PVertex {
        // 12 + 4 + 8 = 24 bytes, matching the offsets 0, 12 and 16 in the layout call below.
        float p[3];
        uint8_t c[4];
        float uv[2];
    };
    std::vector<PVertex> particleVertices;
    // Room for 600 particles, over the 500 in the scene. The GL buffer below has the same fixed
    // size and glBufferSubData cannot grow it, so raise both together if the load grows.
    particleVertices.reserve(4 * 600);
    GLuint pVao, pVbo;
    glGenVertexArrays(1, &pVao);
    glBindVertexArray(pVao);
    glGenBuffers(1, &pVbo);
    glBindBuffer(GL_ARRAY_BUFFER, pVbo);
    glBufferData(GL_ARRAY_BUFFER, 4 * 600 * sizeof(PVertex), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    gl::SetVertexLayout({{0, 3, GL_FLOAT, 0}, {2, 4, GL_UNSIGNED_BYTE, 12}, {3, 2, GL_FLOAT, 16}}, sizeof(PVertex));
    // Particle vertices carry no normal, so attribute 1 has no array in this vertex array and
    // takes this constant, which points at the camera. The value belongs to the context, not to
    // the vertex array.
    glVertexAttrib3f(1, 0, 0, -1);
    // The scene goes to a texture for the aberration pass.
    GLuint fbo, sceneTex, depth;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &sceneTex);
    glBindTexture(GL_TEXTURE_2D, sceneTex);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTex, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // Four corners as x, y, u, v, 16 bytes each, running from 0 to 1. They are in fan order, which
    // the GL_TRIANGLE_FAN draw relies on.
    const float fullScreen[] = {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1};
    GLuint fsVao, fsVbo;
    glGenVertexArrays(1, &fsVao);
    glBindVertexArray(fsVao);
    glGenBuffers(1, &fsVbo);
    glBindBuffer(GL_ARRAY_BUFFER, fsVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof fullScreen, fullScreen, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    GLuint white;
    // A 1x1 image is its own full mip chain, so this texture is complete without setting a filter.
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);

    const Matrix4 projection = glm::perspective(60 * kDeg2Rad, static_cast<float>(w) / static_cast<float>(h), 0.3f, 1000.0f);
    // Rebuilds the camera at z = -10 looking along +z. glm's projection looks along -z, hence the
    // flip after the move: the origin goes to z = 10 and then to -10, ten units in front of the
    // camera.
    const Matrix4 view = glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::translate(Matrix4(1), Vector3(0, 0, 10));
    const Matrix4 vp = projection * view;
    SDL_Window* window = SDL_GL_GetCurrentWindow();

    std::vector<double> frames;
    frames.reserve(100000);
    for (auto _ : state) {
        const auto start = Clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glEnable(GL_DEPTH_TEST);
        // Must come before glClear, which obeys the depth mask. The particle pass of the previous
        // frame leaves it off, and the old depth values would then survive the clear.
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const gl::SceneProgram& lit = shaders.lit;
        glUseProgram(lit.program->id());
        // Light, fog and camera values are set by hand; the fog end of 40 and the camera at z =
        // -10 repeat BuildWorstLoad.
        glUniform3f(lit.lightDir, 0.3f, -0.6f, 0.75f);
        glUniform3f(lit.lightColor, 1, 1, 1);
        glUniform3f(lit.ambient, 0.4f, 0.4f, 0.4f);
        glUniform1i(lit.fogOn, 1);
        glUniform2f(lit.fogRange, 0, 40);
        glUniform3f(lit.cameraPos, 0, 0, -10);
        glUniform3f(lit.cameraForward, 0, 0, 1);
        glUniform4f(lit.color, 1, 1, 1, 1);
        glUniform1i(lit.useLight, 1);
        glBindTexture(GL_TEXTURE_2D, white);
        for (const BareMesh& m : meshes) {
            const Matrix4 mvp = vp * m.model;
            glUniformMatrix4fv(lit.mvp, 1, GL_FALSE, &mvp[0][0]);
            glUniformMatrix4fv(lit.model, 1, GL_FALSE, &m.model[0][0]);
            // The inverse transpose keeps normals perpendicular to their surfaces under any scale.
            // It is worked out per mesh per frame, so the cost counts as part of the bare frame.
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m.model)));
            glUniformMatrix3fv(lit.normalMatrix, 1, GL_FALSE, &nm[0][0]);
            glBindVertexArray(m.vao);
            glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        }
        // clear() keeps the capacity, so refilling allocates nothing while the count stays within
        // the reserve.
        particleVertices.clear();
        for (const ParticleSystem* s : systems)
            for (const auto& p : s->particles()) {
                // Half the size on each side of the centre. Offsets in x and y alone make the quad
                // face the camera, because it looks straight along z.
                const float r = p.size / 2;
                const uint8_t c[4] = {255, 255, 255, 255};
                particleVertices.push_back({{p.position.x - r, p.position.y - r, p.position.z}, {c[0], c[1], c[2], c[3]}, {0, 0}});
                particleVertices.push_back({{p.position.x + r, p.position.y - r, p.position.z}, {c[0], c[1], c[2], c[3]}, {1, 0}});
                particleVertices.push_back({{p.position.x + r, p.position.y + r, p.position.z}, {c[0], c[1], c[2], c[3]}, {1, 1}});
                particleVertices.push_back({{p.position.x - r, p.position.y + r, p.position.z}, {c[0], c[1], c[2], c[3]}, {0, 1}});
            }
        const gl::SceneProgram& add = shaders.additive;
        glUseProgram(add.program->id());
        // Particles are still hidden by nearer meshes through the depth test, but with depth
        // writes off they do not hide one another, so their light adds up in any order.
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDepthMask(GL_FALSE);
        // Particle corners are already in world space, so the model matrix is the identity and vp
        // alone serves as mvp.
        const Matrix4 identity(1);
        glUniformMatrix4fv(add.mvp, 1, GL_FALSE, &vp[0][0]);
        glUniformMatrix4fv(add.model, 1, GL_FALSE, &identity[0][0]);
        glUniform4f(add.color, 1, 1, 1, 1);
        glUniform1i(add.useLight, 0);
        glBindVertexArray(pVao);
        glBindBuffer(GL_ARRAY_BUFFER, pVbo);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(particleVertices.size() * sizeof(PVertex)), particleVertices.data());
        // Four vertices become six indices: 2000 vertices draw 3000.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(particleVertices.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);

        // Back to the window. The scene texture is sampled next, and reading it while it is still
        // the render target would be undefined.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        const gl::ScreenProgram& ca = shaders.chromaticAberration;
        glUseProgram(ca.program->id());
        // The quad's corners run from 0 to 1, so a screen size of 1 by 1 stretches it over the
        // whole window.
        glUniform2f(ca.screenSize, 1, 1);
        glUniform1f(ca.offset, 0.01f);
        glBindTexture(GL_TEXTURE_2D, sceneTex);
        glBindVertexArray(fsVao);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        // The HUD is drawn after the aberration pass and straight to the window, so its colours
        // are not split. Its vertices are in pixels, hence the real width and height.
        const gl::ScreenProgram& uiProgram = shaders.ui;
        glUseProgram(uiProgram.program->id());
        glUniform2f(uiProgram.screenSize, static_cast<float>(w), static_cast<float>(h));
        glUniform4f(uiProgram.tint, 1, 1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, atlasTex);
        glBindVertexArray(uiVao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads.size() * 6), GL_UNSIGNED_INT, nullptr);
        SDL_GL_SwapWindow(window);
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    g_bareMedian = Median(frames);
    state.counters["median_ms"] = g_bareMedian;
}
BENCHMARK(BM_BareWorstLoadFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

// From nothing to the first frame on screen: window, context, shaders, fonts, the HUD's glyphs.
void BM_WindowToFirstFrame(benchmark::State& state) {
    // Window, engine and label are made inside the timed loop because their creation is what is
    // measured. Tearing them down at the end of each pass falls inside the time as well.
    for (auto _ : state) {
        auto backend = OpenBackend(state);
        if (!backend) return;
        EngineConfig config;
        config.backend = std::move(backend);
        Engine engine(std::move(config));
        SceneObject& canvasObject = CreateObject("HUD");
        canvasObject.Add<ui::Canvas>();
        SceneObject& label = kit::Element(canvasObject, "label", {.size = {600, 100}});
        label.Add<ui::Text>().text = "Pomvander 0123456789";
        engine.Frame();
        glFinish();
    }
}
// A fixed count keeps the library from opening windows until it has filled a minimum time.
BENCHMARK(BM_WindowToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// [SECTION] Arcade round
// The built-in player's Arcade round in the window, on fixed 60 Hz steps and unpaced, so that a
// second run with POMVANDER_DRAW_LIST set records the very frames this one timed. Counted from
// the round's tenth second, when fruit, pieces, juice and the blade are all on screen.
//
// Allocations are the game's own: the counter replaces operator new, which Mesa (C, malloc)
// never calls; the driver's only C++ is LLVM building shader variants for state it has not seen,
// which the warm-up has by then (the bare replay, counted the same way, shows what is left).

constexpr long long kRoundFirstFrame = 600, kRoundFrames = 240;

// Plays the round untimed up to frame 600, which is 10 seconds at 60 steps a second, then times
// the next 240 frames, 4 seconds of play, one by one.
void BM_ArcadeRoundFrame(benchmark::State& state) {
    if (std::getenv("POMVANDER_DRAW_LIST")) {
        // Gives "600,240", the first frame and the count, so that a recording covers the same
        // window as the timing. It is set before the backend is opened.
        const std::string frames = std::to_string(kRoundFirstFrame) + "," + std::to_string(kRoundFrames);
        setenv("POMVANDER_DRAW_LIST_FRAMES", frames.c_str(), 1);
    }
    const std::string folder = bench::PrivateFolder("round-frame");
    Log::SetEnabled(false);
    for (auto _ : state) {
        // Starting each round from empty data keeps saved state of an earlier one from changing
        // it.
        bench::StartWithEmptyData(folder + "/data");
        auto backend = OpenBackend(state);
        if (!backend) return;
        EngineConfig config;
        config.backend = std::move(backend);
        // Game time moves by the same step however long a frame really takes. Together with the
        // fixed seed this makes the round repeatable.
        config.fixedFrameDelta = 1.0 / 60.0;
        Engine engine(std::move(config));
        bench::StartGame(content::GameOptions{.autoplay = true, .autoplayMode = "Arcade", .seed = 7});
        Scenes::LoadScene("ArcadeModeScene");
        // The game asks for 60 Hz pacing as it starts; the frame's own time is what is wanted.
        const auto frame = [&engine] {
            Time::SetTargetFps(0);
            engine.Frame();
        };
        while (engine.clock().frame < kRoundFirstFrame) frame();
        std::vector<double> frames;
        // Reserved before counting starts, since push_back falls between the two allocation
        // readings.
        frames.reserve(kRoundFrames);
        long long allocations = 0, allocatingFrames = 0;
        for (long long i = 0; i < kRoundFrames; ++i) {
            const long long before = bench::Allocations();
            const auto start = Clock::now();
            frame();
            glFinish();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            const long long made = bench::Allocations() - before;
            allocations += made;
            // Adds 1 for a frame that allocated at all. Together with the mean this tells a spike
            // from a steady trickle: 480 allocations in one frame give 2 per frame but just 1
            // allocating frame.
            allocatingFrames += made > 0;
        }
        if (const char* shot = std::getenv("BENCH_SCREENSHOT")) SaveScreenshot(engine.backend(), shot);
        // Built while the engine is still alive, and after the timed frames so that its own cost
        // stays out of them.
        const nlohmann::json report = Report::Build();
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        // The library wants seconds, so the sum of milliseconds is divided by 1000. The reported
        // time is therefore that of all 240 frames together; median_ms gives a single frame.
        state.SetIterationTime(std::accumulate(frames.begin(), frames.end(), 0.0) / 1e3);
        state.counters["median_ms"] = sorted[sorted.size() / 2];
        // With 240 frames this is index 216 of the sorted times, and the median is index 120.
        state.counters["p90_ms"] = sorted[sorted.size() * 9 / 10];
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(kRoundFrames);
        state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
        // Reads -1 when the report has no such entry, which keeps a missing figure apart from a
        // true 0.
        state.counters["uploads_in_play"] = report.value("/render/uploads/in_play"_json_pointer, -1.0);
        state.counters["scene_objects"] = static_cast<double>(engine.objects().size());
    }
    // Closed before the folder is removed. The error_code overload keeps a failed removal from
    // throwing.
    Preferences::Close();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
// Manual time makes the library use the value given to SetIterationTime, so start-up and the first
// 600 frames are left out.
BENCHMARK(BM_ArcadeRoundFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // A filter on the command line can leave either benchmark out; its median is then 0, and this
    // check also prevents a division by zero.
    if (g_engineMedian > 0 && g_bareMedian > 0)
        std::printf("worst-load frame: engine median %.2f ms, bare GL median %.2f ms, ratio %.2f\n", g_engineMedian, g_bareMedian,
                    g_engineMedian / g_bareMedian);
    benchmark::Shutdown();
    return 0;
}
