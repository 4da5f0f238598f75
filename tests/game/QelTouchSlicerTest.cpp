#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/render/Renderers.h"
#include "game/SlicerTrailHelper.h"
#include "game/TrailRendererHelper.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SliceWorld.h"

using engine::Vector3;
using slicetest::SliceWorld;

namespace {

struct AngleCase {
    float degrees;
    int orientation;
};

class CutOrientationByAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(CutOrientationByAngle, FollowsTheTable) {
    EXPECT_EQ(QelTouchSlicer::CutOrientationForAngle(GetParam().degrees), GetParam().orientation) << GetParam().degrees;
}

INSTANTIATE_TEST_SUITE_P(Table, CutOrientationByAngle,
                         ::testing::Values(
                             // vertical
                             AngleCase{0, 0}, AngleCase{22.4f, 0}, AngleCase{-22.4f, 0}, AngleCase{157.6f, 0},
                             AngleCase{180, 0}, AngleCase{-180, 0}, AngleCase{-157.6f, 0},
                             // horizontal
                             AngleCase{67.6f, 1}, AngleCase{90, 1}, AngleCase{112.4f, 1}, AngleCase{-67.6f, 1},
                             AngleCase{-90, 1}, AngleCase{-112.4f, 1},
                             // rising to the right
                             AngleCase{22.6f, 2}, AngleCase{45, 2}, AngleCase{67.4f, 2}, AngleCase{-112.6f, 2},
                             AngleCase{-135, 2}, AngleCase{-157.4f, 2},
                             // falling to the right
                             AngleCase{112.6f, 3}, AngleCase{135, 3}, AngleCase{157.4f, 3}, AngleCase{-22.6f, 3},
                             AngleCase{-45, 3}, AngleCase{-67.4f, 3},
                             // the boundaries themselves
                             AngleCase{22.5f, 1}, AngleCase{-22.5f, 1}, AngleCase{67.5f, 1}, AngleCase{-67.5f, 1},
                             AngleCase{112.5f, 1}, AngleCase{-112.5f, 1}, AngleCase{157.5f, 1}, AngleCase{-157.5f, 1}));

struct StrokeCase {
    const char* name;
    Vector3 direction;
    int orientation;
    float angle;
};

class StrokeOrientation : public ::testing::TestWithParam<StrokeCase> {};

// A real drag through a fruit: the piece set and the slice object share the orientation,
// and the slice lands 4 units ahead along the stroke, about 10 units towards the camera.
TEST_P(StrokeOrientation, PiecesAndSliceMatchTheStroke) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Classic);
    engine::SceneObject& fruit = world.Fruit({0, 0, 0}, 1.5f);
    world.engine.Frame();

    const Vector3 d = glm::normalize(GetParam().direction);
    world.Stroke(SliceWorld::Line(-12.0f * d, 12.0f * d, 3));

    EXPECT_FALSE(fruit.IsActive());
    EXPECT_NEAR(world.slicer->angle, GetParam().angle, 0.01f);
    for (int o = 0; o < 4; ++o) {
        const int expected = o == GetParam().orientation ? 1 : 0;
        EXPECT_EQ(slicetest::CountNamed("Gibs" + std::to_string(o)), expected) << o;
        EXPECT_EQ(slicetest::CountNamed("Slice" + std::to_string(o)), expected) << o;
    }
    const engine::SceneObject* slice = slicetest::FindNamed("Slice" + std::to_string(GetParam().orientation));
    ASSERT_NE(slice, nullptr);
    const Vector3 p = slice->transform().Position();
    EXPECT_NEAR(p.x, 4 * d.x, 1e-3f);
    EXPECT_NEAR(p.y, 4 * d.y, 1e-3f);
    EXPECT_GE(p.z, 9.8f);  // behind the fruit plane
    EXPECT_LE(p.z, 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Strokes, StrokeOrientation,
                         ::testing::Values(StrokeCase{"Up", {0, 1, 0}, 0, 0}, StrokeCase{"Right", {1, 0, 0}, 1, 90},
                                           StrokeCase{"UpRight", {1, 1, 0}, 2, 45}, StrokeCase{"DownRight", {1, -1, 0}, 3, 135},
                                           StrokeCase{"Left", {-1, 0, 0}, 1, -90}, StrokeCase{"Down", {0, -1, 0}, 0, 180}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QelTouchSlicer, PressWithoutMovementCutsNothing) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Classic);
    engine::SceneObject& fruit = world.Fruit({0, 0, 0}, 2);
    world.engine.Frame();
    world.Stroke({Vector3(0), Vector3(0), Vector3(0)}, false);
    EXPECT_TRUE(fruit.IsActive());
    EXPECT_EQ(GameVariables::ClassicModeScore, 0);
}

// One update that travels 12 units samples at 5, 10 and the end point, and nowhere between.
TEST(QelTouchSlicer, FastStrokeCastsRaysEveryFiveUnitsAndAtItsEnd) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Relax);
    const Vector3 start(-6, 2, 0);
    struct Probe {
        float along;
        bool cut;
        engine::SceneObject* fruit = nullptr;
    };
    std::vector<Probe> probes{{2.5f, false}, {5, true}, {7.5f, false}, {10, true}, {11.2f, false}, {12, true}};
    for (Probe& p : probes) p.fruit = &world.Fruit(start + Vector3(p.along, 0, 0), 0.3f);
    world.engine.Frame();

    world.Stroke({start, start + Vector3(12, 0, 0)});

    for (const Probe& p : probes) EXPECT_EQ(!p.fruit->IsActive(), p.cut) << "probe at " << p.along;
    EXPECT_EQ(GameVariables::RelaxModeScore, 3);
}

struct HistoryCase {
    int maxQueueSize;
    int orientation;
};

class StrokeHistory : public ::testing::TestWithParam<HistoryCase> {};

// A stroke that runs up and then hooks right into the fruit: a long history judges it by its
// overall direction (rising to the right), a one-frame history by its last step (horizontal).
TEST_P(StrokeHistory, OrientationComesFromTheOldestRememberedPosition) {
    SliceWorld world(GetParam().maxQueueSize);
    slicetest::StandInRound(GameModes::Classic);
    world.Fruit({0, 0, 0}, 1);
    world.engine.Frame();
    world.Stroke({{-10, -20, 0}, {-10, -15, 0}, {-10, -10, 0}, {-10, -5, 0}, {-10, 0, 0}, {-5, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(world.slicer->gibsToUse, GetParam().orientation);
    EXPECT_EQ(slicetest::CountNamed("Gibs" + std::to_string(GetParam().orientation)), 1);
}

INSTANTIATE_TEST_SUITE_P(QueueSizes, StrokeHistory, ::testing::Values(HistoryCase{1, 1}, HistoryCase{10, 2}));

TEST(QelTouchSlicer, DirectionAndSpeedFactor) {
    SliceWorld world;
    EXPECT_EQ(world.slicer->GetSlicerDirection(), Vector3(0));  // no history yet
    world.Stroke({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {12, 0, 0}}, false);
    EXPECT_NEAR(world.slicer->GetSlicerSpeedFactor(), 1.0f, 1e-6f);  // 8 units in one update, clamped
    const Vector3 d = world.slicer->GetSlicerDirection();
    EXPECT_NEAR(d.x, 12, 1e-3f);  // from the press point: the history holds all four frames
    EXPECT_NEAR(world.slicer->GetDistanceOfSliceGesture(), 12, 1e-3f);
    world.engine.inputDevice().MoveMouse(world.Screen({13, 0, 0}));
    world.engine.Frame();
    EXPECT_NEAR(world.slicer->GetSlicerSpeedFactor(), 0.2f, 1e-4f);
}

class CountingAudioDevice : public engine::AudioDevice {
public:
    std::vector<long long>* plays;
    explicit CountingAudioDevice(std::vector<long long>* out) : plays(out) {}
    uint32_t Play(const engine::AudioClipPtr&, const VoiceSettings& settings) override {
        if (settings.positional && settings.position == QelTouchSlicer::kSwipeSoundPoint) plays->push_back(engine::Time::FrameNumber());
        return ++m_next;
    }
    void Adjust(uint32_t, const VoiceSettings&) override {}
    void Stop(uint32_t) override {}
    bool IsPlaying(uint32_t) const override { return false; }
    void SetPaused(bool) override {}
    void SetMasterVolume(float) override {}
    void SetListenerPosition(const Vector3&) override {}
    void Tick(double) override {}

private:
    uint32_t m_next = 0;
};

struct SwipeSoundCase {
    const char* name;
    float unitsPerFrame;
    int frames;
    bool plays;
};

class SwipeSound : public ::testing::TestWithParam<SwipeSoundCase> {};

// Swipe sounds need a stroke longer than the distance over the history, and come at most
// once per cooldown however long the stroke goes on.
TEST_P(SwipeSound, NeedsLengthAndRespectsTheCooldown) {
    std::vector<long long> plays;
    engine::AudioDevice::Install(std::make_unique<CountingAudioDevice>(&plays));
    {
        SliceWorld world;
        const float cooldownFrames = world.slicer->minimumTimeBetweenSwipes * 60;
        ASSERT_GT(world.slicer->minimumSliceDistanceForAudio, 4 * 1.0f);  // a slow stroke stays below it over four frames
        std::vector<Vector3> points;
        const int frames = GetParam().frames;
        for (int i = 0; i <= frames; ++i) points.push_back({-90 + GetParam().unitsPerFrame * static_cast<float>(i), 0, 0});
        world.Stroke(points);
        if (GetParam().plays) {
            const auto most = static_cast<size_t>(static_cast<float>(frames) / cooldownFrames);
            EXPECT_GE(plays.size(), std::max<size_t>(1, most - 1));
            EXPECT_LE(plays.size(), most);
            for (size_t i = 1; i < plays.size(); ++i) EXPECT_GE(static_cast<float>(plays[i] - plays[i - 1]), cooldownFrames - 1e-3f);
        } else {
            EXPECT_TRUE(plays.empty());
        }
    }
    engine::AudioDevice::Install(engine::CreateSilentAudioDevice());
}

INSTANTIATE_TEST_SUITE_P(Strokes, SwipeSound,
                         ::testing::Values(SwipeSoundCase{"Fast", 3, 60, true}, SwipeSoundCase{"Ordinary", 2, 12, true},
                                           SwipeSoundCase{"Slow", 1, 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With two fingers moving, each touch moves the one blade in turn: it passes the first
// finger's point and ends the frame under the second.
TEST(QelTouchSlicer, TwoFingersMoveTheSameBladeInTurn) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Classic);
    world.slicer->emulateTouchesWithMouse = false;
    engine::SceneObject& underFirst = world.Fruit({-10, 8, 0}, 0.5f);
    world.engine.Frame();
    auto& input = world.engine.inputDevice();
    input.BeginTouch(1, world.Screen({-10, 0, 0}));
    input.BeginTouch(2, world.Screen({10, 0, 0}));
    world.engine.Frame();
    input.MoveTouch(1, world.Screen({-10, 8, 0}));
    input.MoveTouch(2, world.Screen({10, 8, 0}));
    world.engine.Frame();
    EXPECT_FALSE(underFirst.IsActive());
    const Vector3 blade = world.blade->transform().Position();
    EXPECT_NEAR(blade.x, 10, 1e-3f);
    EXPECT_NEAR(blade.y, 8, 1e-3f);
}

// A new stroke starts a fresh trail instead of drawing a streak from the last one's end.
TEST(QelTouchSlicer, NewStrokeRestartsTheTrail) {
    SliceWorld world;
    auto* helper = world.slicer->m_trailHelper.Get();
    ASSERT_NE(helper, nullptr);
    engine::TrailRenderer& trail = *helper->m_trailRenderer;
    const float lifetime = helper->sceneObject().Get<TrailRendererHelper>()->mTime;
    ASSERT_GT(lifetime, 0);
    world.Stroke({{-30, 0, 0}, {-25, 0, 0}, {-20, 0, 0}});
    world.engine.inputDevice().PressMouse(world.Screen({30, 10, 0}));
    world.engine.Frame();
    world.engine.Frame();
    for (const auto& p : trail.points()) EXPECT_GT(p.position.x, 0) << "a point of the previous stroke survived";
    world.engine.RunFrames(2);
    EXPECT_EQ(trail.lifetime, lifetime);
}

// A button or finger already down when the blade comes to life (pressed in the scene before)
// cuts nothing, not even between the blade's rest point and the pointer, until it is lifted.
struct CarriedPressCase {
    const char* name;
    bool touch;
};

class CarriedPress : public ::testing::TestWithParam<CarriedPressCase> {};

TEST_P(CarriedPress, CutsNothingUntilLifted) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Classic);
    world.blade->SetActive(false);  // the blade's scene is not there yet
    engine::SceneObject& atRest = world.Fruit({0, 0, 0}, 1.5f);
    engine::SceneObject& onPath = world.Fruit({20, 0, 0}, 1.5f);
    auto& input = world.engine.inputDevice();
    const bool touch = GetParam().touch;
    auto down = [&](Vector3 p) { touch ? input.BeginTouch(1, world.Screen(p)) : input.PressMouse(world.Screen(p)); };
    auto move = [&](Vector3 p) { touch ? input.MoveTouch(1, world.Screen(p)) : input.MoveMouse(world.Screen(p)); };
    auto up = [&](Vector3 p) { touch ? input.EndTouch(1, world.Screen(p)) : input.ReleaseMouse(world.Screen(p)); };
    down({10, 0, 0});
    world.engine.Frame();
    world.blade->SetActive(true);
    for (float x : {12.0f, 16.0f, 20.0f, 24.0f}) {
        move({x, 0, 0});
        world.engine.Frame();
    }
    EXPECT_TRUE(atRest.IsActive()) << "cut from the blade's rest point";
    EXPECT_TRUE(onPath.IsActive()) << "a carried press cut";
    up({24, 0, 0});
    world.engine.Frame();
    down({24, 0, 0});
    world.engine.Frame();
    move({16, 0, 0});
    world.engine.Frame();
    EXPECT_FALSE(onPath.IsActive()) << "a fresh stroke must cut";
}

INSTANTIATE_TEST_SUITE_P(Pointers, CarriedPress,
                         ::testing::Values(CarriedPressCase{"Mouse", false}, CarriedPressCase{"Touch", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Touch strokes cut even where the scene reads the mouse, so a touch screen plays too.
TEST(QelTouchSlicer, TouchCutsWhileTheMouseIsRead) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Classic);
    ASSERT_TRUE(world.slicer->emulateTouchesWithMouse);
    engine::SceneObject& fruit = world.Fruit({0, 0, 0}, 1.5f);
    world.engine.Frame();
    auto& input = world.engine.inputDevice();
    input.BeginTouch(3, world.Screen({-5, 0, 0}));
    world.engine.Frame();
    input.MoveTouch(3, world.Screen({5, 0, 0}));
    world.engine.Frame();
    EXPECT_FALSE(fruit.IsActive());
}

TEST(TrailRendererHelper, WithoutATrailItLogsAndStaysIdle) {
    engine::Engine e;
    testsupport::LogCapture log(std::nullopt);
    engine::CreateObject("NoTrail").Add<TrailRendererHelper>();
    e.Frame();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("invalid"), std::string::npos);
}

}  // namespace
