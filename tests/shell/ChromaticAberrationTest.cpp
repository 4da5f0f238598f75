// Colour fringe: how it swells and fades, and what a restart, a switch-off or a missing shader
// leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "shell/ChromaticAberration.h"

namespace {

constexpr float kFrame = 1.0f / 60;

struct FringeWorld : ::testing::Test {
    engine::Engine engine;
    engine::SceneObject& camera = engine::CreateObject("Main Camera");
    ChromaticAberration& fringe = camera.Add<ChromaticAberration>();

    FringeWorld() {
        camera.Add<engine::Camera>();
        fringe.chromeAbShader = "ChromaticAberration";
        fringe.minTime = 0.1f;
        fringe.duration = 1.1f;
        fringe.speedMulti = 2;  // (1.1 - 0.1) / 2: half a second up, half a second down
        engine.Frame();
    }
    /// The offset the renderer reads this frame; -1 when the camera draws no fringe pass.
    float Drawn() const {
        const engine::PostEffect* pass = camera.Get<engine::PostEffect>();
        if (!pass || !pass->material) return -1;
        EXPECT_EQ(pass->material->shader(), "ChromaticAberration");
        return pass->material->GetFloat("_AberrationOffset");
    }
    std::vector<float> Record(int frames) {
        std::vector<float> drawn;
        for (int i = 0; i < frames; ++i) {
            engine.Frame();
            drawn.push_back(Drawn());
        }
        return drawn;
    }
};

}  // namespace

// From minTime up to maxTime (the duration) and back at speedMulti per second, never past
// either bound, then at rest on minTime.
TEST_F(FringeWorld, SwellsToItsPeakAndFadesBackAtItsSpeed) {
    EXPECT_FLOAT_EQ(fringe.maxTime, 1.1f);
    fringe.StartAberration();
    const std::vector<float> drawn = Record(90);
    const auto peak = std::max_element(drawn.begin(), drawn.end());
    EXPECT_FLOAT_EQ(*peak, fringe.maxTime);
    EXPECT_NEAR(static_cast<float>(peak - drawn.begin() + 1) * kFrame, 0.5f, 2 * kFrame);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), peak + 1));
    EXPECT_TRUE(std::is_sorted(peak, drawn.end(), std::greater<>()));
    const auto rest = std::find(peak, drawn.end(), fringe.minTime);
    ASSERT_NE(rest, drawn.end()) << "the fringe never came back down to minTime";
    EXPECT_NEAR(static_cast<float>(rest - peak) * kFrame, 0.5f, 2 * kFrame);
    EXPECT_TRUE(std::all_of(rest, drawn.end(), [&](float v) { return v == fringe.minTime; }));
}

TEST_F(FringeWorld, ARestartBeginsAgainFromTheBottom) {
    fringe.StartAberration();
    engine.RunFrames(20);
    const float high = fringe.elapsed;
    ASSERT_GT(high, 0.5f);
    fringe.StartAberration();
    EXPECT_FLOAT_EQ(fringe.elapsed, fringe.minTime + kFrame * fringe.speedMulti);
    // Had the first swell gone on beside the new one, the offset would climb twice as fast.
    engine.RunFrames(5);
    EXPECT_NEAR(fringe.elapsed, fringe.minTime + 6 * kFrame * fringe.speedMulti, 1e-4f);
}

TEST_F(FringeWorld, AtZeroTheCameraDrawsNoExtraPass) {
    fringe.minTime = 0;
    engine.Frame();
    EXPECT_EQ(Drawn(), -1) << "an offset of 0 would only copy the image";
    fringe.StartAberration();
    const std::vector<float> drawn = Record(80);
    EXPECT_GT(*std::max_element(drawn.begin(), drawn.end()), 1.0f);
    EXPECT_EQ(drawn.back(), -1);
}

TEST_F(FringeWorld, WithoutAShaderTheImagePassesUnchanged) {
    fringe.chromeAbShader.clear();
    fringe.StartAberration();
    engine.RunFrames(10);
    EXPECT_GT(fringe.ChromaticAberation, fringe.minTime);
    EXPECT_EQ(Drawn(), -1);
}

TEST_F(FringeWorld, SwitchedOffMidSwellItComesBackAtRest) {
    fringe.StartAberration();
    engine.RunFrames(20);
    camera.SetActive(false);
    EXPECT_EQ(fringe.curMaterial, nullptr);
    camera.SetActive(true);
    engine.RunFrames(3);
    EXPECT_FLOAT_EQ(Drawn(), fringe.minTime);
}
