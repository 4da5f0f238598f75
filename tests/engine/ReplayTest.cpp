/*
 * Plays a scripted mouse session while recording it, then feeds the recording to a new engine and
 * expects the same physics state. RunOnce serves both runs; they differ only in where the input
 * comes from. Equal hashes need the same seed, the same number of frames and the same input in the
 * same frame.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// Throws a ball at every click and steers the last one with the held mouse.
class Thrower : public Component {
public:
    int thrown = 0;
protected:
    void OnFrame() override {
        const Input& in = GetInput();
        if (in.ButtonDown(0)) {
            SceneObject& ball = CreateObject("ball");
            ball.transform().SetPosition({in.MousePosition().x * 0.01f, 0, 0});
            auto& rb = ball.Add<RigidBody>();
            ball.Add<SphereCollider>();
            rb.SetVelocity(Vector3(Random::Range(-5.0f, 5.0f), Random::Range(10.0f, 20.0f), 0));
            m_last = rb;
            ++thrown;
        }
        // m_last is empty until the first click, hence the test before use.
        if (in.ButtonHeld(0) && m_last) m_last->ApplyForce(Vector3(in.MousePosition().y * 0.01f, 0, 0));
    }
private:
    Ref<RigidBody> m_last;
};

struct RunResult {
    uint64_t hash;
    int thrown;
    InputScript script;
};

// A null replay means record: the mouse is driven by the loop and the script is returned.
// Otherwise the given script is the only input and the returned script stays empty.
RunResult RunOnce(const InputScript* replay) {
    Engine engine;
    // Seeded before the first frame, since throws draw their velocity from the global stream.
    Random::Seed(7);
    auto& thrower = CreateObject("thrower").Add<Thrower>();
    InputDevice& device = engine.inputDevice();
    if (replay) {
        device.StartReplay(*replay);
    } else {
        device.StartRecording();
    }
    for (int frame = 0; frame < 240; ++frame) {
        if (!replay) {
            if (frame % 40 == 5) device.PressMouse({100.0f + frame, 200});
            if (frame % 40 > 5 && frame % 40 < 20) device.MoveMouse({100.0f + frame * 1.5f, 200.0f + frame});
            if (frame % 40 == 20) device.ReleaseMouse({100.0f + frame, 300});
        }
        engine.Frame();
    }
    RunResult r{Physics::World().StateHash(), thrower.thrown, {}};
    if (!replay) r.script = device.StopRecording();
    return r;
}

}  // namespace

TEST(Replay, RecordedRunPlaysBackIdentically) {
    const RunResult recorded = RunOnce(nullptr);
    // Presses fall on frames 5, 45, 85, 125, 165 and 205, so 240 frames give six throws.
    ASSERT_EQ(recorded.thrown, 6);
    InputScript parsed;
    InputScriptError error;
    // Going through text also proves that Write and Parse lose nothing the simulation depends on.
    ASSERT_TRUE(InputScript::Parse(recorded.script.Write(), parsed, error)) << error.message;
    const RunResult replayed = RunOnce(&parsed);
    EXPECT_EQ(replayed.thrown, recorded.thrown);
    EXPECT_EQ(replayed.hash, recorded.hash);
}
