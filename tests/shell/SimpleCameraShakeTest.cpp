// Camera shake: how long it runs, how it eases out, and what a restart, an early start or a
// switch-off leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/render/Camera.h"
#include "shell/SimpleCameraShake.h"

using engine::Vector3;

namespace {

constexpr float kFrame = 1.0f / 60;
const Vector3 kCameraPlace{3, -2, -75};

struct ShakeWorld : ::testing::Test {
    engine::Engine engine;
    engine::SceneObject& camera = engine::CreateObject("Main Camera");
    SimpleCameraShake& shake = camera.Add<SimpleCameraShake>();

    ShakeWorld() {
        engine::Random::Seed(11);
        camera.transform().SetPosition(kCameraPlace);
    }
    Vector3 Place() const { return camera.transform().Position(); }

    /// Frames until the camera stands at its place again, and the sideways step of each frame.
    int FramesUntilBack(std::vector<Vector3>* steps = nullptr, int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            const Vector3 before = Place();
            engine.Frame();
            if (Place() == kCameraPlace) return frame;
            if (steps) steps->push_back(Place() - before);
        }
        return -1;
    }
};

struct ShakeLength {
    float asked;
    float seconds;
};

class ShakeLengths : public ShakeWorld, public ::testing::WithParamInterface<ShakeLength> {};

}  // namespace

// The minus-ten bomb asks for -1 (the default half second), the game-over bomb for 3 s. The
// jitter is full for three quarters of the time and falls to nothing over the last quarter.
TEST_P(ShakeLengths, RunsItsTimeAndEasesOutOverTheLastQuarter) {
    const ShakeLength c = GetParam();
    engine.Frame();  // the first frame fixes the place to return to
    std::vector<Vector3> steps;
    shake.StartShake(c.asked);
    steps.push_back(Place() - kCameraPlace);  // the shake moves the camera at once
    const int frames = FramesUntilBack(&steps);
    ASSERT_GT(frames, 0) << "the camera never went back";
    EXPECT_NEAR(static_cast<float>(frames) * kFrame, c.seconds, 1.5f * kFrame);

    // Step i is taken at (i + 1) frames into the shake; one frame's change of the damper is
    // allowed for the rounding of the frame times.
    const float slack = 4 * kFrame / c.seconds;
    float fullStrength = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].z, 0) << "the shake stays in the view plane";
        const float p = static_cast<float>(i + 1) * kFrame / c.seconds;
        const float reach = std::max(std::fabs(steps[i].x), std::fabs(steps[i].y));
        if (p <= 0.75f) fullStrength = std::max(fullStrength, reach);
        const float damper = 1 - std::clamp(4 * p - 3, 0.0f, 1.0f);
        EXPECT_LE(reach, shake.shakeMagnitude * (damper + slack) + 1e-5f) << "step " << i << " of " << steps.size();
    }
    EXPECT_GT(fullStrength, 0.8f * shake.shakeMagnitude);
}

INSTANTIATE_TEST_SUITE_P(BombShakes, ShakeLengths,
                         ::testing::Values(ShakeLength{-1, 0.5f}, ShakeLength{0, 0.5f}, ShakeLength{3, 3}));

TEST_F(ShakeWorld, ASecondShakeCarriesOnFromWhereTheFirstLeftTheCamera) {
    engine.Frame();
    shake.StartShake(1);
    engine.RunFrames(20);
    const Vector3 moved = kCameraPlace + Vector3(5, 5, 0);  // well away, whatever the jitter did
    camera.transform().SetPosition(moved);
    shake.StartShake(0.5f);
    const Vector3 firstStep = Place() - moved;
    EXPECT_LE(std::max(std::fabs(firstStep.x), std::fabs(firstStep.y)), shake.shakeMagnitude)
        << "restarting does not put the camera back";
    // Only the second shake's time is left: the first one is over for good.
    EXPECT_NEAR(static_cast<float>(FramesUntilBack()) * kFrame, 0.5f, 1.5f * kFrame);
    engine.RunFrames(60);
    EXPECT_EQ(Place(), kCameraPlace);
}

// A bomb can be cut before the camera's first frame has run (a scene's first frame); the place
// the camera returns to is still where it stood, not where the first jolt moved it.
TEST_F(ShakeWorld, AShakeBeforeTheFirstFrameReturnsToTheTruePlace) {
    shake.StartShake(-1);
    EXPECT_NE(Place(), kCameraPlace);
    EXPECT_GT(FramesUntilBack(), 0);
    EXPECT_EQ(shake.startPos, kCameraPlace);
}

TEST_F(ShakeWorld, SwitchingOffMidShakePutsTheCameraBack) {
    engine.Frame();
    const std::function<void(bool)> switches[] = {[&](bool on) { camera.SetActive(on); },
                                                  [&](bool on) { shake.SetEnabled(on); }};
    for (const auto& turn : switches) {
        shake.StartShake(3);
        engine.RunFrames(10);
        ASSERT_NE(Place(), kCameraPlace);
        turn(false);
        EXPECT_EQ(Place(), kCameraPlace);
        turn(true);
        engine.RunFrames(10);
        EXPECT_EQ(Place(), kCameraPlace) << "the stopped shake does not come back";
    }
}
