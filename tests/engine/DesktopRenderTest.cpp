// Draws through the real desktop backend (SDL offscreen driver, or Xvfb when DISPLAY is set) and
// checks the read-back pixels. Skipped when no OpenGL ES 3 context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

struct Pixel {
    int r, g, b;
};

class DesktopRender : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver must be chosen before the backend starts SDL. The final 0 keeps a value that
        // is already set in the environment.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        DesktopOptions options;
        options.width = 320;
        options.height = 180;
        options.hidden = true;
        options.audio = false;
        // A hidden window may not count as active, and a paused engine would spoil the frame to be
        // read.
        options.pauseWhenInactive = false;
        std::string error;
        auto backend = CreateDesktopBackend(options, error);
        // Skipping in SetUp keeps the test body from running, so no test meets the null engine.
        if (!backend) GTEST_SKIP() << "no GL context: " << error;
        EngineConfig config;
        // The engine takes over the backend; later reads reach it through engine->backend().
        config.backend = std::move(backend);
        engine = std::make_unique<Engine>(std::move(config));
    }

    Camera& AddCamera(Color background) {
        SceneObject& o = CreateObject("Main Camera");
        o.SetTag("MainCamera");
        // With no rotation the camera looks along +z, so the z = 0 plane of the meshes is 10 units
        // in front of it.
        o.transform().SetPosition({0, 0, -10});
        Camera& c = o.AddComponent<Camera>();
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
        // Two triangles that share the diagonal from corner 0 to corner 2. All four corners get
        // the same colour, so the face is evenly filled.
        m->indices = {0, 1, 2, 2, 3, 0};
        return m;
    }

    MeshRenderer& AddMesh(MeshPtr mesh, const std::string& shader, Vector3 at = {0, 0, 0}) {
        SceneObject& o = CreateObject("mesh");
        o.transform().SetPosition(at);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = std::move(mesh);
        // Each mesh gets a material of its own, so changing one does not affect another.
        r.sharedMaterial = std::make_shared<Material>(shader);
        return r;
    }

    // Draws one frame and copies its pixels into width, height and rgba. At and Save read that
    // copy, so they need a Frame call first and show the latest one.
    void Frame() {
        engine->Frame();
        ASSERT_TRUE(ReadFramePixels(engine->backend(), width, height, rgba));
    }

    // x, y from the bottom-left, as screen points are.
    Pixel At(int x, int y) const {
        // Rows are stored from the top, four bytes per pixel, so y is flipped. In a 320 by 180
        // frame, At(5, 5) reads row 174 and starts at byte (174 * 320 + 5) * 4 = 222740.
        const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    // Keeps the picture in the temp folder for looking at by eye; only a failed write counts as an
    // error, the content is not compared.
    void Save(const std::string& name) {
        const auto dir = std::filesystem::path(testing::TempDir()) / "pomvander-render";
        std::filesystem::create_directories(dir);
        std::string error;
        EXPECT_TRUE(WritePng((dir / name).string(), width, height, rgba, error)) << error;
    }

    std::unique_ptr<Engine> engine;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

::testing::AssertionResult IsColor(const Pixel& p, int r, int g, int b) {
    // Each channel may be off by 3, which leaves room for rounding differences between graphics
    // drivers.
    if (std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel is (" << p.r << ", " << p.g << ", " << p.b << "), expected (" << r << ", "
                                         << g << ", " << b << ")";
}

TEST_F(DesktopRender, UnlitMeshOverBackgroundAndTextOverIt) {
    AddCamera({0, 0, 1, 1});
    AddMesh(Square(2, {1, 0, 0, 1}), "Unlit");
    SceneObject& canvasObject = CreateObject("Canvas");
    auto& canvas = canvasObject.AddComponent<ui::Canvas>();
    // The reference resolution equals the window size, so one canvas unit is one pixel.
    canvas.referenceResolution = {320, 180};
    SceneObject& label = CreateObject("Label", &canvasObject.transform());
    auto& rect = label.AddComponent<ui::RectTransform>();
    // Anchor and pivot are both the top-left corner, so the label of 200 by 40 covers x from 0 to
    // 200 and y from 140 to 180, counted from the bottom.
    rect.anchorMin = rect.anchorMax = {0, 1};
    rect.pivot = {0, 1};
    rect.sizeDelta = {200, 40};
    auto& text = label.AddComponent<ui::Text>();
    text.text = "Score 123";
    text.alignment = ui::TextAnchor::UpperLeft;
    text.fontSize = 24;
    text.color = {1, 1, 0, 1};
    text.shadow = false;

    Frame();
    Save("mesh_text.png");
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    // The square is centred on the view axis and covers the middle pixel, while the corner at 5, 5
    // still shows the background.
    EXPECT_TRUE(IsColor(At(160, 90), 255, 0, 0));
    EXPECT_TRUE(IsColor(At(5, 5), 0, 0, 255));
    // Counts clearly yellow pixels within the label's area of 200 * 40 = 8000. A loose threshold
    // and a low minimum keep the check independent of the exact glyph shapes and their smoothed
    // edges.
    int yellow = 0;
    for (int y = 140; y < 180; ++y)
        for (int x = 0; x < 200; ++x) yellow += At(x, y).r > 200 && At(x, y).g > 200 && At(x, y).b < 60;
    EXPECT_GT(yellow, 100) << "the text should show in its corner";
}

}  // namespace
