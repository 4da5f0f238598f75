// The fade overlay: when it darkens, when it lets the scene switch, how it reveals the new scene,
// what it draws, and how it behaves with the time scale at 0 and 1.
#include "shell/FadeOutScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "ShellWorld.h"
#include "engine/Assets.h"
#include "engine/render/Camera.h"

using namespace shelltest;

namespace {

// Keeps what each frame queued for the immediate-mode pass; the headless backend draws nothing.
class CapturingBackend : public engine::HeadlessBackend {
public:
    explicit CapturingBackend(std::vector<engine::Immediate::Quad>& drawn) : m_drawn(drawn) {}
    void Render(engine::Engine&) override { m_drawn = engine::Immediate::Queued(); }

private:
    std::vector<engine::Immediate::Quad>& m_drawn;
};

engine::TexturePtr Black() {
    auto t = std::make_shared<engine::Texture>();
    t->width = t->height = 4;
    t->rgba.assign(64, 0);
    return t;
}

struct Frame {
    float alpha;
    std::string scene;
    std::vector<engine::Immediate::Quad> drawn;
};

struct FadeOverlay : ::testing::Test {
    ProcessState state;
    std::vector<engine::Immediate::Quad> drawn;
    engine::Engine engine{Config(drawn)};
    FadeOutScreen* fader = nullptr;
    int secondBuilt = 0;

    static engine::EngineConfig Config(std::vector<engine::Immediate::Quad>& drawn) {
        engine::EngineConfig config;
        config.backend = std::make_unique<CapturingBackend>(drawn);
        return config;
    }

    explicit FadeOverlay(bool withTexture = true) {
        engine::Assets::RegisterTexture(std::string(FadeOutScreen::kTexturePath), withTexture ? Black() : nullptr);
        engine::Scenes::AddToBuildList("First", [](engine::Scene&) {});
        engine::Scenes::AddToBuildList("Second", [this](engine::Scene&) { ++secondBuilt; });
        engine::Scenes::LoadScene("First");
        engine.Frame();
        fader = FadeOutScreen::Instance();
    }
    ~FadeOverlay() override { engine::Assets::RegisterTexture(std::string(FadeOutScreen::kTexturePath), Black()); }

    Frame Step() {
        engine.Frame();
        return {fader->m_fAlpha, ActiveScene(), drawn};
    }
    /// Frames until the scene is "Second" (the switching frame included), at most `max`.
    std::vector<Frame> UntilSwitched(int max) {
        std::vector<Frame> frames;
        while (static_cast<int>(frames.size()) < max) {
            frames.push_back(Step());
            if (frames.back().scene == "Second") break;
        }
        return frames;
    }
};

constexpr int kLoadFrames = 6;            // the engine's held load reaches 0.9 in six frames
constexpr int kFullFadeFrames = 24;       // 0.4 s at 60 frames per second and factor 1
constexpr float kStep = 2.5f / 60.0f;     // alpha per frame at factor 1

}  // namespace

// From any alpha the overlay goes to black at factor 1 once the load is ready, the scene switches
// only at full black, and the new scene is revealed from black in 0.4 s.
TEST_F(FadeOverlay, SwitchesOnlyAtFullBlackAndRevealsTheNewSceneInFourTenths) {
    for (const float start : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(start);
        engine::Scenes::LoadScene("First");
        engine.Frame();
        fader->Reset(start);
        const int builtBefore = secondBuilt;
        EXPECT_FLOAT_EQ(fader->LoadScene("Second", 0.25f), 0.4f);

        const std::vector<Frame> frames = UntilSwitched(kLoadFrames + kFullFadeFrames + 4);
        ASSERT_EQ(frames.back().scene, "Second");
        EXPECT_EQ(secondBuilt, builtBefore + 1);
        // Until the load is ready the overlay moves towards transparent at the caller's factor.
        EXPECT_NEAR(frames[kLoadFrames - 2].alpha, std::max(0.0f, start - (kLoadFrames - 1) * kStep * 0.25f), 1e-4f);
        // The frame before the switch is black; the switch resets to black and turns towards clear.
        ASSERT_GE(frames.size(), 2u);
        EXPECT_GE(frames[frames.size() - 2].alpha, 0.999f);
        const int darkening = static_cast<int>(frames.size()) - kLoadFrames;
        EXPECT_LE(darkening, kFullFadeFrames + 2) << "more than 0.4 s to black";
        EXPECT_TRUE(fader->IsDir(-1));
        EXPECT_FALSE(fader->m_async);

        int reveal = 0;
        while (fader->m_fAlpha > 0.001f && reveal < 60) {
            Step();
            ++reveal;
        }
        EXPECT_NEAR(reveal, kFullFadeFrames - 1, 1);
        EXPECT_TRUE(fader->IsFinished(-1));
    }
}

// While the time scale is 0 the overlay neither darkens nor clears and the scene never switches;
// with the time scale back at 1 it goes on.
TEST_F(FadeOverlay, StandsStillAtTimeScaleZeroAndGoesOnAtOne) {
    fader->Reset(0.3f);
    fader->LoadScene("Second", 1.0f);
    engine::Time::SetScale(0);
    for (int i = 0; i < 120; ++i) {
        const Frame f = Step();
        ASSERT_EQ(f.scene, "First") << "frame " << i;
        ASSERT_FLOAT_EQ(f.alpha, 0.3f) << "frame " << i;
    }
    ASSERT_TRUE(fader->m_async);
    EXPECT_TRUE(fader->m_async->holdActivation);

    engine::Time::SetScale(1);
    const std::vector<Frame> frames = UntilSwitched(kFullFadeFrames + 4);
    EXPECT_EQ(frames.back().scene, "Second");
    EXPECT_GT(frames.front().alpha, 0.3f) << "the ready load turns the overlay to black";
}

// What the drawing pass queues: nothing while clear, else one full-screen quad at the overlay's
// depth tinted with its alpha.
TEST_F(FadeOverlay, DrawsOneQuadAtItsDepthWhileNotClear) {
    fader->Reset(1);
    fader->BeginFade(-1, 1);
    for (int i = 0; i < 30; ++i) {
        const Frame f = Step();
        if (f.alpha <= 0.00001f) {
            EXPECT_TRUE(f.drawn.empty()) << "frame " << i;
            continue;
        }
        ASSERT_EQ(f.drawn.size(), 1u) << "frame " << i;
        EXPECT_EQ(f.drawn[0].depth, -1000);
        EXPECT_FLOAT_EQ(f.drawn[0].tint.a, f.alpha);
        EXPECT_EQ(f.drawn[0].texture, fader->m_fadeOutTexture);
    }
    EXPECT_TRUE(fader->IsFinished(-1));
}

TEST_F(FadeOverlay, FinishedThresholdsAndFadeTimes) {
    struct Case {
        int dir;
        float alpha;
        bool finished;
    };
    for (const Case c : {Case{-1, 0.001f, true}, Case{-1, 0.0011f, false}, Case{-1, 0, true}, Case{1, 0.999f, true},
                         Case{1, 0.998f, false}, Case{0, 0.999f, true}}) {
        fader->Reset(c.alpha);
        EXPECT_EQ(fader->IsFinished(c.dir), c.finished) << "dir " << c.dir << " alpha " << c.alpha;
    }
    EXPECT_FLOAT_EQ(fader->BeginFade(-1, 0.15f), 1.0f / (2.5f * 0.15f));
    EXPECT_TRUE(fader->IsDir(-1));
    EXPECT_FLOAT_EQ(fader->BeginFade(1, 1), 0.4f);
    EXPECT_TRUE(fader->IsDir(1));
}

// An empty name starts nothing. A second change asked for while one is pending is refused: the
// engine finishes loads in order, so a dropped held load would block every later change.
TEST_F(FadeOverlay, EmptyNameAndASecondRequestStartNothing) {
    LogCapture warnings(engine::Log::Level::Warning);
    fader->Reset(0);
    EXPECT_EQ(fader->LoadScene("", 1), 0);
    EXPECT_FALSE(fader->m_async);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(ActiveScene(), "First");
    EXPECT_FLOAT_EQ(fader->m_fAlpha, 0);

    fader->LoadScene("Second", 1);
    EXPECT_EQ(fader->LoadScene("First", 1), 0);
    EXPECT_TRUE(warnings.Has("already under way"));
    EXPECT_EQ(UntilSwitched(60).back().scene, "Second");
    EXPECT_EQ(secondBuilt, 1);

    // Nothing is left in the engine's queue: the next change goes through.
    for (int i = 0; i < 30; ++i) Step();
    fader->LoadScene("First", 1);
    EXPECT_TRUE(RunUntil(engine, [] { return ActiveScene() == "First"; }, 1.0));
}

struct FadeOverlayWithoutTexture : FadeOverlay {
    FadeOverlayWithoutTexture() : FadeOverlay(false) {}
};

// A texture missing at creation is looked for again at the first drawing pass; still missing,
// the overlay draws nothing, and the scene changes go on all the same.
TEST_F(FadeOverlayWithoutTexture, LooksForItsTextureOnceMoreAndOtherwiseDrawsNothing) {
    ASSERT_FALSE(fader->m_fadeOutTexture);
    engine::Assets::RegisterTexture(std::string(FadeOutScreen::kTexturePath), Black());
    const Frame first = Step();
    EXPECT_TRUE(fader->m_fadeOutTexture);
    EXPECT_EQ(first.drawn.size(), 1u);

    fader->m_fadeOutTexture.reset();
    engine::Assets::RegisterTexture(std::string(FadeOutScreen::kTexturePath), nullptr);
    fader->LoadScene("Second", 1);
    const std::vector<Frame> frames = UntilSwitched(60);
    EXPECT_EQ(frames.back().scene, "Second");
    for (const Frame& f : frames) EXPECT_TRUE(f.drawn.empty());
}
