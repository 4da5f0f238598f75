// Bodies drawn between their last two physics states: every frame shows motion at frame rates
// above the physics rate, while the game and the next step see the physics pose.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/Report.h"
#include "engine/physics/Physics.h"

namespace {

using namespace engine;

// A backend that draws: it notes where the body is when the frame is drawn.
class WatchingBackend : public HeadlessBackend {
public:
    bool IsHeadless() const override { return false; }
    void Render(Engine&) override {
        if (watched) drawnAt.push_back(watched->Position().x);
    }
    const Transform* watched = nullptr;
    std::vector<float> drawnAt;
};

struct Flight {
    std::vector<float> drawn, afterFrame;
};

Flight Fly(double frameRate, int frames) {
    auto backend = std::make_unique<WatchingBackend>();
    WatchingBackend& watch = *backend;
    Engine engine(EngineConfig{.fixedFrameDelta = 1.0 / frameRate, .backend = std::move(backend)});
    Physics::SetGravity({0, 0, 0});
    SceneObject& o = CreateObject("flyer");
    auto& body = o.Add<RigidBody>();
    body.SetVelocity({10, 0, 0});
    watch.watched = &o.transform();
    Flight run;
    for (int i = 0; i < frames; ++i) {
        engine.Frame();
        run.afterFrame.push_back(o.transform().Position().x);
    }
    run.drawn = watch.drawnAt;
    return run;
}

TEST(DrawMotion, EveryFrameMovesAboveThePhysicsRateAndTheGameSeesTheStep) {
    for (const double hz : {60.0, 120.0, 144.0}) {
        SCOPED_TRACE(hz);
        const Flight run = Fly(hz, 60);
        ASSERT_EQ(run.drawn.size(), 60u);
        for (size_t i = 10; i < run.drawn.size(); ++i) {
            EXPECT_GT(run.drawn[i], run.drawn[i - 1]) << "frame " << i;
            // Drawn at most one step behind the physics pose, never ahead of it.
            EXPECT_LE(run.drawn[i], run.afterFrame[i] + 1e-4f);
            EXPECT_GE(run.drawn[i], run.afterFrame[i] - 10 * 0.02f - 1e-4f);
        }
        // Between frames the transform holds the physics pose: it only changes on steps.
        int unchanged = 0;
        for (size_t i = 1; i < run.afterFrame.size(); ++i) unchanged += run.afterFrame[i] == run.afterFrame[i - 1];
        EXPECT_GT(unchanged, 0);
    }
}

TEST(DrawMotion, ReportCountsStillFramesOfAHeadlessRun) {
    EngineConfig config;
    config.fixedFrameDelta = 1.0 / 120.0;
    Engine engine(std::move(config));
    Physics::TrackDrawnMotion(true);
    Physics::SetGravity({0, 0, 0});
    CreateObject("flyer").Add<RigidBody>().SetVelocity({0, 5, 0});
    engine.RunFrames(120);
    const nlohmann::json motion = Report::Build()["motion"];
    Physics::TrackDrawnMotion(false);
    EXPECT_GT(motion["frames_in_flight"].get<long long>(), 100);
    EXPECT_EQ(motion["still_frames"], 0);
    // Drawn at its last step, about every other frame at 120 Hz would stand still.
    EXPECT_GT(motion["still_frames_pct_uninterpolated"].get<double>(), 30);
}

}  // namespace
