// The desktop renderer's GPU side of a scene load (what shows goes up in its first frame,
// parked objects over the frames after) and the draw-list recording the bare GL benchmark replays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "HiddenWindow.h"
#include "desktop/DesktopBackend.h"
#include "engine/Engine.h"
#include "engine/Report.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"
#include "gl/DrawListFormat.h"

using namespace engine;

namespace {

// Runs a whole engine on a hidden window and judges it from outside: by the upload counters in the
// report, by the pixels of the last frame, or by a draw-list file that Read parses back. A test
// registers a function that fills a scene, loads the scene by name and then runs frames, and only
// after those frames are the results looked at. The fixture's engine takes over the window, and
// one test closes it and calls SetUp again so that a new engine sees changed environment
// variables.
MeshPtr Triangle(float size) {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-size, -size, 0}, {size, -size, 0}, {0, size, 0}};
    m->indices = {0, 1, 2};
    return m;
}

// Four opaque texels of four bytes each, 16 in all. The 2x2 size is also how the draw-list test
// picks this texture out of the recording.
TexturePtr Checker() {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 2;
    t->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return t;
}

class RenderUploads : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto backend = desktoptest::OpenHiddenWindow(160, 90, error);
        // Leaves `engine` null, which the draw-list test checks for after calling SetUp itself.
        if (!backend) GTEST_SKIP() << "no GL context: " << error;
        EngineConfig config;
        config.backend = std::move(backend);
        engine = std::make_unique<Engine>(std::move(config));
    }
    void TearDown() override {
        // The engine goes before the variables are cleared, and clearing them keeps a later test
        // in the same process from recording. Unsetting a variable that was never set does no
        // harm.
        engine.reset();
        unsetenv("POMVANDER_DRAW_LIST");
        unsetenv("POMVANDER_DRAW_LIST_FRAMES");
    }

    // The function's name hides the engine's type inside this class, hence the qualified
    // engine::Camera below.
    static void Camera(Scene& scene) {
        SceneObject& o = scene.CreateObject("Main Camera", "MainCamera");
        o.transform().SetPosition({0, 0, -10});
        o.Add<engine::Camera>();
    }
    // Every object gets a material of its own, so a texture set through the returned renderer
    // doesn't reach the others, even where they share a mesh.
    static MeshRenderer& Drawn(Scene& scene, const char* name, MeshPtr mesh, Transform* parent = nullptr) {
        SceneObject& o = scene.CreateObject(name, "", parent);
        auto& r = o.Add<MeshRenderer>();
        r.mesh = std::move(mesh);
        r.material = std::make_shared<Material>("Unlit");
        return r;
    }
    // Builds a new report on each call, so a value kept from earlier can be compared with a later
    // one.
    static long long Uploads(const char* key) { return Report::Build()["render"]["uploads"][key].get<long long>(); }

    std::unique_ptr<Engine> engine;
};

TEST_F(RenderUploads, AParkedObjectGoesUpWithItsSceneAndShowsLaterWithoutAnUpload) {
    const MeshPtr shown = Triangle(1), parked = Triangle(2), late = Triangle(3);
    const TexturePtr parkedTexture = Checker();
    SceneObject* parking = nullptr;
    // The lambda captures the test's locals by reference and fills in `parking` when the scene is
    // built, so that pointer is usable only once the load has run.
    Scenes::AddToBuildList("Round", [&](Scene& s) {
        Camera(s);
        Drawn(s, "shown", shown);
        SceneObject& shelf = s.CreateObject("parking");
        // The parked object is hidden through its parent. Its own active flag is left alone, so
        // waking the shelf is enough to show it.
        shelf.SetActive(false);
        Drawn(s, "parked", parked, &shelf.transform()).material->SetMainTex(parkedTexture);
        parking = &shelf;
    });
    Scenes::LoadScene("Round");
    engine->RunFrames(1);
    // The shown mesh in the load frame; the parked mesh and its texture in the frames after.
    EXPECT_EQ(Uploads("at_load"), 1);
    EXPECT_EQ(Uploads("after_load_frame"), 0);
    engine->RunFrames(2);
    // Uploads after the load frame count as load too: one shown mesh, then the parked mesh and its
    // texture, make 3, and 2 of those came late.
    EXPECT_EQ(Uploads("at_load"), 3);
    EXPECT_EQ(Uploads("after_load_frame"), 2);
    EXPECT_EQ(Uploads("in_play"), 0);

    parking->SetActive(true);
    engine->RunFrames(2);
    EXPECT_EQ(Uploads("in_play"), 0) << "the parked mesh was uploaded again when it appeared";

    // Something the scene did not hold at load is counted as an upload in play.
    Drawn(Scenes::Active(), "late", late);
    engine->RunFrames(1);
    EXPECT_EQ(Uploads("in_play_meshes"), 1);
    EXPECT_EQ(Uploads("in_play_textures"), 0);

    // A second load prepares again, and its frame's uploads count as load.
    const long long atLoad = Uploads("at_load");
    Scenes::AddToBuildList("Next", [&](Scene& s) {
        Camera(s);
        Drawn(s, "fresh", Triangle(4));
    });
    Scenes::LoadScene("Next");
    engine->RunFrames(2);
    // The counters run on across loads. The fresh mesh adds one to the load count, while the
    // single upload in play is still the late mesh from the first scene.
    EXPECT_EQ(Uploads("at_load"), atLoad + 1);
    EXPECT_EQ(Uploads("in_play"), 1);
}

// The frames after the first try each program's draw states off the screen: nothing of that
// may reach the frame or count as an upload in play.
TEST_F(RenderUploads, WarmUpFramesLeaveTheFrameAndTheCountsAlone) {
    Scenes::AddToBuildList("Plain", [](Scene& s) {
        SceneObject& o = s.CreateObject("Main Camera", "MainCamera");
        // With nothing but a pure red background in the scene, a stray draw in another colour
        // shows up as a pixel that isn't exactly 255, 0, 0.
        o.Add<engine::Camera>().backgroundColor = Color{1, 0, 0, 1};
    });
    Scenes::LoadScene("Plain");
    engine->RunFrames(40);
    EXPECT_EQ(Uploads("in_play"), 0);
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadFramePixels(engine->backend(), width, height, rgba));
    size_t notRed = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] != 255 || rgba[i + 1] != 0 || rgba[i + 2] != 0) ++notRed;
    EXPECT_EQ(notRed, 0u) << "of " << width << "x" << height;
}

// What Read gathers from a draw-list file. Meshes and textures are keyed by id, so a repeated
// record replaces the earlier one and the map sizes count distinct ids. Commands stay in file
// order.
struct Recording {
    std::map<uint32_t, drawlist::MeshInfo> meshes;
    std::map<uint32_t, drawlist::TextureInfo> textures;
    std::vector<drawlist::Command> commands;
    int frames = 0, streams = 0;
    bool whole = false;  // every record read to its end
};

// A file that can't be opened or starts with the wrong magic comes back empty with `whole` still
// false, so a caller has to check that first.
Recording Read(const std::string& path) {
    Recording r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return r;
    uint32_t magic = 0;
    if (std::fread(&magic, 4, 1, f) != 1 || magic != drawlist::kMagic) {
        std::fclose(f);
        return r;
    }
    drawlist::RecordHeader h;
    std::vector<uint8_t> payload;
    r.whole = true;
    while (std::fread(&h, sizeof h, 1, f) == 1) {
        // Every payload is read in full, even for types that aren't decoded below, because the
        // next header starts right behind it.
        payload.resize(h.bytes);
        if (h.bytes && std::fread(payload.data(), 1, h.bytes, f) != h.bytes) {
            r.whole = false;
            break;
        }
        if (h.type == drawlist::Record::Mesh) {
            drawlist::MeshInfo m;
            std::memcpy(&m, payload.data(), sizeof m);
            // The info is followed by the vertices and then by four-byte indices. A triangle with
            // 36-byte vertices has 108 + 12 = 120 bytes after the info.
            EXPECT_EQ(h.bytes, sizeof m + m.vertexBytes + m.indexCount * 4) << "mesh record of the wrong length";
            r.meshes[m.id] = m;
        } else if (h.type == drawlist::Record::Texture) {
            drawlist::TextureInfo t;
            std::memcpy(&t, payload.data(), sizeof t);
            // Four bytes a texel are expected whatever `alphaOnly` says, so a 2x2 texture carries
            // 16 bytes behind its info.
            EXPECT_EQ(h.bytes, sizeof t + static_cast<size_t>(t.width * t.height * 4));
            r.textures[t.id] = t;
        } else if (h.type == drawlist::Record::Command) {
            drawlist::Command c;
            std::memcpy(&c, payload.data(), sizeof c);
            r.commands.push_back(c);
        }
        r.frames += h.type == drawlist::Record::Frame;
        r.streams += h.type == drawlist::Record::Stream;
    }
    std::fclose(f);
    return r;
}

TEST_F(RenderUploads, DrawListHoldsTheRecordedFramesWithTheirMeshesAndTextures) {
    const std::string path = (std::filesystem::path(testing::TempDir()) / "pomvander-draw-list.bin").string();
    // Without this, a file left by an earlier run could pass for the new recording.
    std::filesystem::remove(path);
    // The recorder is made with the renderer: open a second engine with the variables set.
    engine.reset();
    setenv("POMVANDER_DRAW_LIST", path.c_str(), 1);
    setenv("POMVANDER_DRAW_LIST_FRAMES", "2,2", 1);
    SetUp();
    // A skip inside SetUp returns only from SetUp, so this body has to stop by itself when no
    // engine was made.
    if (!engine) return;
    const MeshPtr mesh = Triangle(1);
    const TexturePtr texture = Checker();
    Scenes::AddToBuildList("Recorded", [&](Scene& s) {
        Camera(s);
        Drawn(s, "drawn", mesh).material->SetMainTex(texture);
        Drawn(s, "twice", mesh);
        SceneObject& hud = s.CreateObject("HUD");
        hud.Add<ui::Canvas>();
        SceneObject& label = s.CreateObject("label", "", &hud.transform());
        label.Add<ui::UIRect>();
        label.Add<ui::Text>().text = "7";
    });
    Scenes::LoadScene("Recorded");
    // Runs past the recorded frames. The file is then read with the engine still open, so the
    // recording must be complete on disk by now without waiting for shutdown.
    engine->RunFrames(6);

    const Recording r = Read(path);
    ASSERT_TRUE(r.whole) << "the file ends inside a record";
    EXPECT_EQ(r.frames, 2) << "frames 2 and 3 only";
    // One mesh drawn twice a frame: one record, vertices of 36 bytes.
    ASSERT_EQ(r.meshes.size(), 1u);
    EXPECT_EQ(r.meshes.begin()->second.vertexBytes, 3u * 36u);
    EXPECT_EQ(r.meshes.begin()->second.indexCount, 3u);
    int meshDraws = 0, presents = 0, screenQuads = 0;
    for (const drawlist::Command& c : r.commands) {
        if (c.op == drawlist::Op::Mesh) {
            ++meshDraws;
            EXPECT_EQ(c.mesh, r.meshes.begin()->first);
            // Ids from kTargetTexture up need no texture record. Any lower id must have one, and
            // that holds for the object without a texture of its own as well.
            EXPECT_TRUE(c.texture >= drawlist::kTargetTexture || r.textures.count(c.texture)) << "a drawn texture is missing";
        }
        // Adds one for each full-screen draw that goes to the window itself; those to other
        // targets don't count. One a frame gives the 2 expected below.
        presents += c.op == drawlist::Op::FullScreen && c.target == drawlist::Target::Window;
        if (c.op == drawlist::Op::ScreenQuads) {
            ++screenQuads;
            EXPECT_TRUE(r.textures.count(c.texture)) << "the glyph atlas is missing";
        }
    }
    // Two objects in each of two recorded frames.
    EXPECT_EQ(meshDraws, 4);
    EXPECT_EQ(presents, 2);
    EXPECT_GE(screenQuads, 2);
    EXPECT_GE(r.streams, 2);
    // The checker went in with its size; the atlas as coverage.
    bool checker = false, atlas = false;
    // Looks through all textures instead of expecting an exact number, so others may be in the
    // recording too.
    for (const auto& [id, t] : r.textures) checker |= t.width == 2 && t.height == 2 && !t.alphaOnly, atlas |= t.alphaOnly != 0;
    EXPECT_TRUE(checker);
    EXPECT_TRUE(atlas);
}

}  // namespace
