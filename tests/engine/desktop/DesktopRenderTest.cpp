// Draws through the real desktop backend (SDL offscreen driver, or Xvfb when DISPLAY is set) and
// checks the read-back pixels. Skipped when no OpenGL ES 3 context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>

#include <SDL2/SDL.h>
#include <stb/stb_image.h>

#include "engine/Engine.h"
#include "engine/AppPause.h"
#include "HiddenWindow.h"
#include "desktop/DesktopBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"
#include "gl/Renderer.h"

using namespace engine;

// SDL's X11 video keeps a D-Bus connection it never frees (under Xvfb; the offscreen driver has none).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

struct Pixel {
    int r, g, b;
};

class DesktopRender : public ::testing::Test {
protected:
    void SetUp() override { Open(320, 180); }

    void Open(int w, int h, bool pauseWhenInactive = false, bool firstFrameStraight = false) {
        engine.reset();
        std::string error;
        auto backend = desktoptest::OpenHiddenWindow(w, h, error, pauseWhenInactive, firstFrameStraight);
        if (!backend) GTEST_SKIP() << "no GL context: " << error;
        EngineConfig config;
        config.backend = std::move(backend);
        engine = std::make_unique<Engine>(std::move(config));
    }

    Camera& AddCamera(Color background) {
        SceneObject& o = CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.transform().SetPosition({0, 0, -10});
        Camera& c = o.Add<Camera>();
        c.backgroundColor = background;
        return c;
    }

    // A square of side `size` in the z = 0 plane, facing the camera.
    static MeshPtr Square(float size, Color color) {
        auto m = std::make_shared<Mesh>();
        const float h = size / 2;
        m->positions = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
        m->colors.assign(4, color);
        m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        m->indices = {0, 1, 2, 2, 3, 0};
        return m;
    }

    MeshRenderer& AddMesh(MeshPtr mesh, const std::string& shader, Vector3 at = {0, 0, 0}) {
        SceneObject& o = CreateObject("mesh");
        o.transform().SetPosition(at);
        auto& r = o.Add<MeshRenderer>();
        r.mesh = std::move(mesh);
        r.material = std::make_shared<Material>(shader);
        return r;
    }

    void Frame() {
        engine->Frame();
        ASSERT_TRUE(ReadFramePixels(engine->backend(), width, height, rgba));
    }

    // x, y from the bottom-left, as screen points are.
    Pixel At(int x, int y) const {
        const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    static std::string OutputPath(const std::string& name) {
        const auto dir = std::filesystem::path(testing::TempDir()) / "pomvander-render";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }
    void Save(const std::string& name) {
        std::string error;
        EXPECT_TRUE(WritePng(OutputPath(name), width, height, rgba, error)) << error;
    }

    // Columns, on one row, whose pixel passes `test`.
    template <class F>
    int CountRow(int y, F test) const {
        int n = 0;
        for (int x = 0; x < width; ++x) n += test(At(x, y));
        return n;
    }
    template <class F>
    int CountColumn(int x, F test) const {
        int n = 0;
        for (int y = 0; y < height; ++y) n += test(At(x, y));
        return n;
    }

    std::unique_ptr<Engine> engine;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

::testing::AssertionResult IsColor(const Pixel& p, int r, int g, int b) {
    if (std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel is (" << p.r << ", " << p.g << ", " << p.b << "), expected (" << r << ", "
                                         << g << ", " << b << ")";
}

TEST_F(DesktopRender, UnlitMeshOverBackgroundAndTextOverIt) {
    AddCamera({0, 0, 1, 1});
    AddMesh(Square(2, {1, 0, 0, 1}), "Unlit");
    SceneObject& canvasObject = CreateObject("Canvas");
    auto& canvas = canvasObject.Add<ui::Canvas>();
    canvas.referenceSize = {320, 180};
    SceneObject& label = CreateObject("Label", &canvasObject.transform());
    auto& rect = label.Add<ui::UIRect>();
    rect.anchorLow = rect.anchorHigh = {0, 1};
    rect.pivot = {0, 1};
    rect.size = {200, 40};
    auto& text = label.Add<ui::Text>();
    text.text = "Score 123";
    text.alignment = ui::TextAlign::UpperLeft;
    text.fontSize = 24;
    text.color = {1, 1, 0, 1};
    text.shadow = false;

    Frame();
    Save("mesh_text.png");
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    EXPECT_TRUE(IsColor(At(160, 90), 255, 0, 0));
    EXPECT_TRUE(IsColor(At(5, 5), 0, 0, 255));
    int yellow = 0;
    for (int y = 140; y < 180; ++y)
        for (int x = 0; x < 200; ++x) yellow += At(x, y).r > 200 && At(x, y).g > 200 && At(x, y).b < 60;
    EXPECT_GT(yellow, 100) << "the text should show in its corner";
}

static bool Reddish(const Pixel& p) { return p.r > 128 && p.g < 60 && p.b < 60; }

// A UI image turned about its pivot draws along its turn: a thin bar at 45 degrees covers the
// diagonal through its centre and leaves the row it would lie along unturned.
TEST_F(DesktopRender, TurnedImageDrawsAlongItsTurn) {
    AddCamera({0, 0, 1, 1});
    SceneObject& canvasObject = CreateObject("Canvas");
    canvasObject.Add<ui::Canvas>().referenceSize = {320, 180};
    SceneObject& bar = CreateObject("Bar", &canvasObject.transform());
    auto& rect = bar.Add<ui::UIRect>();
    rect.anchorLow = rect.anchorHigh = {0.5f, 0.5f};
    rect.size = {160, 8};
    bar.Add<ui::Image>().color = {1, 0, 0, 1};
    bar.transform().SetLocalEulerAngles({0, 0, 45});

    Frame();
    Save("turned_image.png");
    EXPECT_TRUE(Reddish(At(160, 90))) << "the centre stays";
    EXPECT_TRUE(Reddish(At(160 + 40, 90 + 40))) << "up the diagonal";
    EXPECT_TRUE(Reddish(At(160 - 40, 90 - 40))) << "down the diagonal";
    EXPECT_FALSE(Reddish(At(160 + 40, 90))) << "along the unturned row";
    EXPECT_FALSE(Reddish(At(160 - 40, 90 + 40))) << "the other diagonal";
}

TEST_F(DesktopRender, SquareStaysSquareWhateverTheWindowShape) {
    for (const auto& [w, h] : {std::pair{320, 180}, std::pair{480, 120}, std::pair{150, 300}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Open(w, h);
        if (!engine) return;
        AddCamera({0, 0, 0, 1});
        AddMesh(Square(2, {1, 0, 0, 1}), "Unlit");
        Frame();
        ASSERT_EQ(width, w);
        const int across = CountRow(height / 2, Reddish), down = CountColumn(width / 2, Reddish);
        EXPECT_GT(across, 4);
        EXPECT_NEAR(across, down, 1);
    }
}

// A sphere of latitude rings, normals outward, counter-clockwise seen from outside.
MeshPtr Sphere(float radius, Color color) {
    auto m = std::make_shared<Mesh>();
    const int rings = 16, segments = 24;
    for (int r = 0; r <= rings; ++r) {
        const float theta = 3.14159265f * static_cast<float>(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * 3.14159265f * static_cast<float>(s) / segments;
            const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            m->positions.push_back(n * radius);
            m->normals.push_back(n);
            m->colors.push_back(color);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = static_cast<uint32_t>(r * (segments + 1) + s), b = a + segments + 1;
            m->indices.insert(m->indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    return m;
}

TEST_F(DesktopRender, LitMeshFacesTheLightAndFadesIntoFog) {
    AddCamera({0, 0, 0, 1});
    AddMesh(Sphere(3, {1, 1, 1, 1}), "Lit");
    Atmosphere& rs = Atmosphere::Get();
    const Atmosphere saved = rs;
    rs.lightDirection = {1, 0, 0};  // light travels to +x: the sphere's left side is lit
    rs.ambientLight = {0.1f, 0.1f, 0.1f, 1};
    rs.fog = false;
    Frame();
    Save("lit.png");
    const Pixel left = At(130, 90), right = At(190, 90);
    EXPECT_GT(left.r, 150);
    EXPECT_LT(right.r, 60);
    EXPECT_GT(right.r, 10) << "the ambient colour still shows on the dark side";
    EXPECT_TRUE(IsColor(At(5, 5), 0, 0, 0)) << "back faces culled, background around";

    rs.fog = true;
    rs.fogColor = {0, 1, 0, 1};
    rs.fogStartDistance = 0;
    rs.fogEndDistance = 5;  // the sphere is 7 to 10 away: all fog
    Frame();
    EXPECT_TRUE(IsColor(At(160, 90), 0, 255, 0));
    rs = saved;
}

// Two squares of one colour facing the camera: skin (vertex alpha 1) on the right, cut flesh
// (vertex alpha 0) on the left. Flesh keeps at least its own colour however the light falls;
// skin still darkens away from the light, and both match when they face it.
TEST_F(DesktopRender, CutFleshKeepsItsColourTurnedAwayFromTheLight) {
    AddCamera({0, 0, 0, 1});
    const Color colour{0.6f, 0.5f, 0.2f, 1};
    auto square = [&](float alpha) {
        MeshPtr m = Square(3, {colour.r, colour.g, colour.b, alpha});
        m->normals.assign(4, Vector3(0, 0, -1));
        return m;
    };
    AddMesh(square(0), "Lit", {-2, 0, 0});
    AddMesh(square(1), "Lit", {2, 0, 0});
    Atmosphere& rs = Atmosphere::Get();
    const Atmosphere saved = rs;
    rs.ambientLight = {0.4f, 0.4f, 0.4f, 1};
    rs.lightColor = {1, 1, 1, 1};
    rs.fog = false;
    const struct {
        const char* name;
        Vector3 light;  // the direction light travels in
        bool facing;
    } cases[] = {{"turned away", {0, 0, -1}, false}, {"side on", {1, 0, 0}, false},
                 {"away and below", {0, 0.6f, -0.8f}, false}, {"facing", {0, 0, 1}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rs.lightDirection = c.light;
        Frame();
        const Pixel flesh = At(160 - 31, 90), skin = At(160 + 31, 90);
        EXPECT_GE(flesh.r, 0.95f * 255 * colour.r);
        EXPECT_GE(flesh.g, 0.95f * 255 * colour.g);
        EXPECT_GE(flesh.b, 0.95f * 255 * colour.b);
        if (c.facing) {
            EXPECT_TRUE(IsColor(flesh, skin.r, skin.g, skin.b)) << "facing the light, flesh is lit as skin is";
        } else {
            EXPECT_LT(skin.r, 0.6f * 255 * colour.r) << "skin keeps its shading";
            EXPECT_GT(skin.r, 0.3f * 255 * colour.r) << "ambient light still reaches the skin";
        }
    }
    rs = saved;
}

TEST_F(DesktopRender, ChromaticAberrationSplitsRedAndBlueAwayFromTheCentre) {
    Camera& camera = AddCamera({0, 0, 0, 1});
    // A white bar standing right of the centre.
    auto bar = Square(1, {1, 1, 1, 1});
    for (auto& p : bar->positions) p.y *= 8;
    AddMesh(bar, "Unlit", {3, 0, 0});
    auto& effect = camera.sceneObject().Add<PostEffect>();
    effect.material = std::make_shared<Material>("ChromaticAberration");
    effect.material->SetFloat("_AberrationOffset", 0);
    Frame();
    const std::vector<uint8_t> plain = rgba;
    effect.SetEnabled(false);
    Frame();
    ASSERT_EQ(plain.size(), rgba.size());
    int worst = 0;
    for (size_t i = 0; i < plain.size(); ++i) worst = std::max(worst, std::abs(plain[i] - rgba[i]));
    EXPECT_LE(worst, 3) << "no offset: the effect changes nothing but filtering noise at edges";

    effect.SetEnabled(true);
    effect.material->SetFloat("_AberrationOffset", 0.1f);
    Frame();
    Save("aberration.png");
    // Find the bar's edges on the middle row from the green channel, which stays put.
    int inner = -1, outer = -1;
    for (int x = 0; x < width; ++x)
        if (At(x, 90).g > 128) {
            if (inner < 0) inner = x;
            outer = x;
        }
    ASSERT_GT(inner, 160);
    const Pixel beyond = At(outer + 3, 90), within = At(inner - 3, 90);
    EXPECT_GT(beyond.r, 200) << "red reaches past the outer edge";
    EXPECT_LT(beyond.b, 50);
    EXPECT_GT(within.b, 200) << "blue reaches inside the inner edge";
    EXPECT_LT(within.r, 50);
}

TEST_F(DesktopRender, TrailAndParticlesFaceTheCamera) {
    AddCamera({0, 0, 0, 1});
    SceneObject& blade = CreateObject("blade");
    auto& trail = blade.Add<TrailRenderer>();
    trail.lifetime = 10;
    trail.startWidth = trail.endWidth = 0.5f;
    trail.startColor = trail.endColor = {0, 1, 0, 1};
    trail.minPointSpacing = 0.01f;
    for (float x = -4; x <= 4; x += 0.5f) {
        blade.transform().SetPosition({x, -2, 0});
        engine->Frame();
    }
    SceneObject& burst = CreateObject("burst");
    burst.transform().SetPosition({0, 2.5f, 0});
    auto& particles = burst.Add<ParticleSystem>();
    particles.startSpeedMin = particles.startSpeedMax = 0;
    particles.startLifetimeMin = particles.startLifetimeMax = 100;
    particles.startColor = particles.endColor = {1, 0, 1, 1};
    particles.shapeRadius = 0.2f;
    particles.material = std::make_shared<Material>("UnlitTransparent");
    particles.Clear();  // the burst on being added used the default settings
    particles.Emit(20);
    Frame();
    Save("trail_particles.png");
    const int trailRow = static_cast<int>(90 - 2 * 180 / 11.547f);  // y = -2 at distance 10
    EXPECT_GT(CountRow(trailRow, [](const Pixel& p) { return p.g > 128 && p.r < 60; }), 110);
    const int burstRow = static_cast<int>(90 + 2.5f * 180 / 11.547f);
    EXPECT_GT(CountRow(burstRow, [](const Pixel& p) { return p.r > 128 && p.b > 128 && p.g < 60; }), 3);
}

TEST_F(DesktopRender, TexturesShowTheirTopRowUpAndAverageOutWhenSmall) {
    AddCamera({0, 0, 0, 1});
    // 64x64: the top half red, the bottom half in blue and green stripes four pixels wide.
    auto texture = std::make_shared<Texture>();
    texture->width = texture->height = 64;
    texture->rgba.resize(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &texture->rgba[static_cast<size_t>(y * 64 + x) * 4];
            const bool top = y < 32, even = x / 4 % 2 == 0;
            p[0] = top ? 255 : 0, p[1] = !top && !even ? 255 : 0, p[2] = !top && even ? 255 : 0, p[3] = 255;
        }
    AddMesh(Square(8, {1, 1, 1, 1}), "Unlit").material->SetMainTex(texture);
    AddMesh(Square(0.5f, {1, 1, 1, 1}), "Unlit", {6, 0, -2}).material->SetMainTex(texture);
    Frame();
    Save("texture.png");
    EXPECT_TRUE(IsColor(At(160, 110), 255, 0, 0)) << "the first row in memory is the top";
    // Large on screen the stripes stay apart.
    EXPECT_GT(CountRow(70, [](const Pixel& p) { return p.b > 200 && p.g < 50; }), 20);
    EXPECT_GT(CountRow(70, [](const Pixel& p) { return p.g > 200 && p.b < 50; }), 20);
    // The small copy is a few pixels wide: its bottom half mixes the stripes to blue-green.
    const Vector3 small = engine::Camera::Primary()->WorldToScreen({6, -0.12f, -2});
    const Pixel mixed = At(static_cast<int>(small.x), static_cast<int>(small.y));
    EXPECT_TRUE(mixed.g > 60 && mixed.b > 60 && mixed.r < 30) << "(" << mixed.r << ", " << mixed.g << ", " << mixed.b << ")";
}

TEST_F(DesktopRender, SpritesDrawInSortingOrderWithTheirTint) {
    AddCamera({0, 0, 0, 1});
    auto sprite = [&](Vector3 at, Color color, int order) -> Sprite& {
        SceneObject& o = CreateObject("sprite");
        o.transform().SetPosition(at);
        auto& s = o.Add<Sprite>();
        s.size = {4, 4};
        s.color = color;
        s.drawOrder = order;
        return s;
    };
    // The later-sorted one wins even though it stands further back.
    sprite({0, 0, 1}, {0, 1, 0, 1}, 2);
    sprite({0, 0, 0}, {1, 0, 0, 1}, 1);
    sprite({5, 0, 0}, {1, 1, 1, 1}, 0).additive = true;
    sprite({5, 0, 0}, {0, 0, 1, 1}, -1);
    Frame();
    EXPECT_TRUE(IsColor(At(160, 90), 0, 255, 0));
    EXPECT_TRUE(IsColor(At(160 + 80, 90), 255, 255, 255)) << "additive white over blue";
}

// Queues the fade overlay each frame, as the game's fader does from its per-frame hook.
class Fader : public Component {
public:
    Color tint;
protected:
    void OnFrame() override { Immediate::DrawFullScreenTexture(nullptr, tint, 0); }
};

TEST_F(DesktopRender, FadeOverlayCoversSceneAndUiAndScreenshotIsThatFrame) {
    AddCamera({1, 1, 1, 1});
    SceneObject& canvasObject = CreateObject("Canvas");
    canvasObject.Add<ui::Canvas>().referenceSize = {320, 180};
    SceneObject& panel = CreateObject("Panel", &canvasObject.transform());
    panel.Add<ui::UIRect>().size = {100, 100};
    panel.Add<ui::Image>().color = {0, 0, 1, 1};
    panel.Add<ui::CanvasGroup>().alpha = 0.5f;
    Frame();
    EXPECT_TRUE(IsColor(At(160, 90), 128, 128, 255)) << "half-faded panel over white";
    CreateObject("fader").Add<Fader>().tint = {0, 0, 0, 0.5f};
    Frame();
    EXPECT_TRUE(IsColor(At(5, 5), 128, 128, 128));
    EXPECT_TRUE(IsColor(At(160, 90), 64, 64, 128));

    Texture captured;
    ASSERT_TRUE(CaptureScreen(engine->backend(), captured));
    EXPECT_EQ(captured.width, width);
    EXPECT_EQ(captured.rgba, rgba);

    const std::string path = OutputPath("screenshot.png");
    ASSERT_TRUE(SaveScreenshot(engine->backend(), path));
    int w = 0, h = 0, channels = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(png, png + w * h * 4), rgba);
    stbi_image_free(png);
}

// Reads the frame at its end, before it is shown: a first frame drawn straight into the window
// can be read only then.
class EndOfFrameReader : public Component {
public:
    std::vector<uint8_t> rgba;
    bool read = false;
    void OnCreate() override {
        StartRoutine([](EndOfFrameReader& self) -> Routine {
            co_await Wait::EndOfFrame();
            int w = 0, h = 0;
            self.read = ReadFramePixels(Engine::Current().backend(), w, h, self.rgba);
        }(*this));
    }
};

// A launch's first frame of UI alone goes straight into the window, not through the frame
// target: it must show just what the target would have, and not claim to be readable once shown.
TEST_F(DesktopRender, FirstFrameStraightIntoTheWindowShowsWhatTheFrameTargetWould) {
    const auto build = [this] {
        AddCamera({0, 0.5f, 0, 1});
        SceneObject& canvasObject = CreateObject("Canvas");
        canvasObject.Add<ui::Canvas>().referenceSize = {320, 180};
        SceneObject& panel = CreateObject("Panel", &canvasObject.transform());
        panel.Add<ui::UIRect>().size = {120, 60};
        panel.Add<ui::Image>().color = {1, 0, 0, 0.5f};
        SceneObject& label = CreateObject("Label", &canvasObject.transform());
        label.Add<ui::UIRect>().size = {300, 40};
        label.Add<ui::Text>().text = "VENNOR";
        return &CreateObject("reader").Add<EndOfFrameReader>();
    };
    std::vector<uint8_t> throughTarget;
    for (const bool straight : {false, true}) {
        Open(320, 180, false, straight);
        if (!engine) return;
        EndOfFrameReader* reader = build();
        engine->Frame();
        ASSERT_TRUE(reader->read) << (straight ? "straight" : "through the target");
        int w = 0, h = 0;
        std::vector<uint8_t> afterwards;
        EXPECT_EQ(ReadFramePixels(engine->backend(), w, h, afterwards), !straight) << "once shown, only the target can be read";
        if (!straight) {
            throughTarget = reader->rgba;
            continue;
        }
        EXPECT_EQ(reader->rgba, throughTarget) << "straight into the window looks the same";
        engine->Frame();
        EXPECT_TRUE(ReadFramePixels(engine->backend(), w, h, afterwards)) << "later frames go through the target";
        EXPECT_EQ(afterwards, throughTarget);
    }
}

// A plain, opaque fill over the whole screen on top (a fade at its darkest) hides all under it:
// the 3D view and the elements below it are not drawn, the frame is the fill's colour, and what
// lies over the fill still shows. A fill that lets anything through hides nothing.
TEST_F(DesktopRender, AnOpaqueFillOverTheWholeScreenHidesWhatIsUnderIt) {
    AddCamera({0, 0, 1, 1});
    AddMesh(Square(2, {1, 0, 0, 1}), "Unlit");
    SceneObject& canvasObject = CreateObject("Canvas");
    canvasObject.Add<ui::Canvas>().referenceSize = {320, 180};
    SceneObject& panel = CreateObject("Panel", &canvasObject.transform());
    panel.Add<ui::UIRect>().size = {60, 60};
    panel.Add<ui::Image>().color = {0, 1, 0, 1};
    SceneObject& fillObject = CreateObject("Fill", &canvasObject.transform());
    fillObject.Add<ui::UIRect>().Stretch();
    auto& fill = fillObject.Add<ui::Image>();
    SceneObject& over = CreateObject("Over", &canvasObject.transform());
    auto& overRect = over.Add<ui::UIRect>();
    overRect.anchorLow = overRect.anchorHigh = {0, 0};
    overRect.pivot = {0, 0};
    overRect.size = {40, 40};
    over.Add<ui::Image>().color = {1, 1, 0, 1};

    gl::Renderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Init(error)) << error;
    struct Case {
        const char* what;
        Color color;
        float turn;
        bool hides;
    };
    const Case cases[] = {
        {"opaque", {0.2f, 0.1f, 0.3f, 1}, 0, true},
        {"nearly opaque", {0.2f, 0.1f, 0.3f, 0.98f}, 0, false},
        {"opaque but turned", {0.2f, 0.1f, 0.3f, 1}, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill.color = c.color;
        fillObject.transform().SetLocalEulerAngles({0, 0, c.turn});
        engine->Frame();
        renderer.Render(*engine, 320, 180);
        ASSERT_TRUE(renderer.ReadPixels(width, height, rgba));
        EXPECT_EQ(renderer.stats().cameras, c.hides ? 0 : 1) << "the 3D view is drawn only when it can show";
        EXPECT_TRUE(IsColor(At(20, 20), 255, 255, 0)) << "what lies over the fill shows";
        if (c.hides) {
            EXPECT_TRUE(IsColor(At(160, 90), 51, 26, 77)) << "the fill's colour, nothing of the mesh or the panel";
        }
    }
}

// Platform events as SDL delivers them, through the backend into the frame's input.
TEST_F(DesktopRender, WindowEventsBecomeTheFramesInput) {
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 20;  // from the top of the window
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 777;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    push(e);
    engine->Frame();
    const Input& in = engine->input();
    EXPECT_TRUE(in.ButtonDown(0));
    EXPECT_NEAR(in.MousePosition().x, 10.5f, 1e-3);
    EXPECT_NEAR(in.MousePosition().y, 180 - 20 - 0.5f, 1e-3);
    EXPECT_TRUE(in.BackPressed());
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.TouchAt(0).fingerId, 0) << "fingers are numbered from 0 as phones do";
    EXPECT_NEAR(in.TouchAt(0).position.x, 80, 1e-3);
    EXPECT_NEAR(in.TouchAt(0).position.y, 45, 1e-3);

    e = {};
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 777;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.repeat = 1;  // a held key repeats; the back key fires once
    push(e);
    engine->Frame();
    EXPECT_FALSE(in.BackPressed());
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.TouchAt(0).phase, TouchPhase::Ended);

    e = {};
    e.type = SDL_QUIT;
    push(e);
    engine->Frame();
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(DesktopRender, LosingFocusHoldsTheGameAndTellsThePauseListeners) {
    Open(320, 180, true);
    if (!engine) return;
    std::vector<bool> heard;
    const int listener = App::OnPause([&](bool paused) { heard.push_back(paused); });
    auto windowEvent = [](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // The window comes back a little later, from another thread, as a desktop would say it.
    std::thread back([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    const auto start = std::chrono::steady_clock::now();
    engine->Frame();
    const auto held = std::chrono::steady_clock::now() - start;
    back.join();
    EXPECT_GE(held, std::chrono::milliseconds(150)) << "the frame waited for the window";
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(App::IsPaused());
    App::RemovePauseListener(listener);
}

TEST(DesktopBackendOpen, WithoutADisplayFailsWithOneLineSayingHowToRun) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
        unsetenv(name);
    }
    std::string error;
    EXPECT_EQ(CreateDesktopBackend({}, error), nullptr);
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    for (const Saved& s : saved)
        if (s.set) setenv(s.name, s.value.c_str(), 1);
}

TEST(HeadlessScreenshot, IsIgnoredWithALogLine) {
    HeadlessBackend headless;
    EXPECT_FALSE(SaveScreenshot(headless, "/nonexistent/never.png"));
}

}  // namespace

// A window opening in the background may outlive the game's wish for it (a quit before the first
// frame): dropping the backend waits for the thread and frees what it made, under the sanitizers too.
TEST(DesktopBackendOpen, ABackendDroppedWhileItsWindowOpensFreesIt) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    DesktopOptions options;
    options.width = 160, options.height = 120;
    options.hidden = true;
    options.audio = false;
    for (int i = 0; i < 3; ++i) {
        std::string error;
        auto backend = StartDesktopBackend(options, error);
        ASSERT_NE(backend, nullptr) << error;
        EXPECT_EQ(backend->ScreenWidth(), 160) << "the asked size until the window says otherwise";
        EXPECT_TRUE(backend->Failure().empty());
    }
}
