// Effect helpers, stepped frame by frame through the headless backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CombineEffect.h"
#include "core/MovEffect.h"
#include "core/ZvMath.h"
#include "core/ZvScaleOnEnable.h"
#include "core/ZvShake.h"
#include "core/ZvSpriteAnimation.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

using namespace engine;
using namespace Zv;

namespace {

// Gives each test a fresh engine and collects what is logged at Error level, so a test can assert
// that nothing failed inside a component's frame callback.
class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetSink([this](Log::Level level, std::string_view line) {
            if (level == Log::Level::Error) errors.emplace_back(line);
        });
        Start(1.0 / 64);  // exact in binary, so timers land on their thresholds
    }
    void TearDown() override {
        // The engine goes first, while the sink is still in place to record errors from its
        // shutdown. The sink captures this, so it must be replaced before the fixture is
        // destroyed.
        engine.reset();
        Log::SetSink({});
    }
    void Start(double frameDelta) {
        // The old engine is destroyed before the new one is built. Assigning over it directly
        // would construct the second while the first still existed.
        engine.reset();
        EngineConfig config;
        config.fixedFrameDelta = frameDelta;
        engine = std::make_unique<Engine>(std::move(config));
    }
    // A particle system that keeps playing until stopped, with short-lived particles.
    static ParticleSystem& Particles(SceneObject& o, bool looping = true) {
        auto& ps = o.Add<ParticleSystem>();
        ps.playOnCreate = false;
        ps.looping = looping;
        ps.duration = 0.25f;
        ps.burstCount = 1;
        // Equal limits leave nothing to chance, so the moment the last particle dies is the same
        // in each run.
        ps.startLifetimeMin = ps.startLifetimeMax = 0.05f;
        return ps;
    }

    std::unique_ptr<Engine> engine;
    std::vector<std::string> errors;
};

TEST_F(Effects, ScaleOnEnableWaitsOutItsDelayThenPopsOnceAndRestsAtItsOwnSize) {
    SceneObject& fx = CreateObject("Sparkle");
    // The effect's object starts switched off, so it can only be seen playing if the pop itself
    // switches it on.
    fx.SetActive(false);
    Particles(CreateObject("Spark", &fx.transform()));
    auto& effect = fx.Add<CombineEffect>();

    SceneObject& o = CreateObject("Badge");
    // Kept inactive until the delay and effect are set, because enabling is what starts the
    // countdown from m_delayTimer.
    o.SetActive(false);
    o.transform().SetLocalScale({2, 2, 2});
    auto& pop = o.Add<ZvScaleOnEnable>();
    pop.m_delayTimer = 0.5f;
    pop.m_effect = effect;
    o.SetActive(true);
    EXPECT_EQ(o.transform().LocalScale(), Vector3(0));

    // The timer runs up from -0.5, and 32 frames of 1/64 s bring it to exactly 0. The scale shown
    // is still the one from before the last step, so the object stays hidden until the next frame.
    engine->RunFrames(32);  // 0.5 s
    EXPECT_EQ(o.transform().LocalScale(), Vector3(0));
    EXPECT_FALSE(effect.IsPlaying());
    engine->Frame();
    // The pop begins at about 0.717 of the object's own size, not at zero: 2 * 0.717 = 1.434.
    EXPECT_NEAR(o.transform().LocalScale().x, 2 * 0.717f, 2 * 0.002f);
    EXPECT_TRUE(effect.IsPlaying()) << "started with the pop";
    // Stopped by hand so that the later IsPlaying check means something: had the pop started the
    // effect again on a following frame, it would be playing.
    effect.Stop(true);
    engine->RunFrames(22);  // 1/3 s after the pop started
    EXPECT_NEAR(o.transform().LocalScale().x, 2, 1e-4f);
    EXPECT_FALSE(effect.IsPlaying()) << "started once only";
    EXPECT_FALSE(fx.IsActive());

    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(o.transform().LocalScale(), Vector3(0));
    engine->Frame();
    EXPECT_EQ(o.transform().LocalScale(), Vector3(0)) << "the delay again";
    // Enabling again puts the timer back to -0.5, and one frame later it stands at -0.484375.
    EXPECT_FLOAT_EQ(pop.m_timer, -0.5f + 1.0f / 64);
}

TEST_F(Effects, ScaleOnEnableIgnoringTimeScalePopsWhilePausedAtTheSameSpeedAtAnyFrameRate) {
    for (const double frameDelta : {1.0 / 30, 1.0 / 60, 1.0 / 144}) {
        SCOPED_TRACE(frameDelta);
        Start(frameDelta);
        // With the time scale at 0 only real time advances, which separates the two components:
        // one must finish its steps and the other must not move.
        Time::SetScale(0);
        SceneObject& paused = CreateObject("Paused");
        auto& real = paused.Add<ZvScaleOnEnableIgnoreTimeScale>();
        SceneObject& game = CreateObject("Game");
        game.Add<ZvScaleOnEnable>();
        engine->RunSeconds(0.2);
        EXPECT_NEAR(real.m_timer, Time::RealSeconds(), 1e-4);
        // The scale is worked out before the frame's time is added, so it lags the timer by one
        // frame. Without subtracting frameDelta the expected value would be one step too far
        // along.
        EXPECT_NEAR(paused.transform().LocalScale().x, Math::ScaleHandler2(true, 1, real.m_timer - static_cast<float>(frameDelta), 0.4f), 1e-4f);
        EXPECT_EQ(game.transform().LocalScale().x, Math::ScaleHandler2(true, 1, 0, 0.4f)) << "game time stands still";
    }
}

TEST_F(Effects, CombineEffectNeverValidatedStillFindsItsSystemsAndPlaysUntilTheyEnd) {
    SceneObject& fx = CreateObject("Burst");
    fx.SetActive(false);
    auto& first = Particles(CreateObject("A", &fx.transform()), false);
    Particles(CreateObject("B", &fx.transform()), false).duration = 0.5f;
    auto& effect = fx.Add<CombineEffect>();
    SceneObject& target = CreateObject("Fruit");
    target.transform().SetPosition({1, 2, 3});

    effect.Play({0, 1, 0}, &target);
    // The test never fills m_particles, so Play has to collect both child systems itself.
    EXPECT_EQ(effect.m_particles.size(), 2u);
    EXPECT_TRUE(fx.IsActive());
    // Target position plus offset: (1, 2, 3) + (0, 1, 0) = (1, 3, 3). Play places the effect at
    // once, and the following frame shows it keeping up with a target that moves.
    EXPECT_EQ(fx.transform().Position(), Vector3(1, 3, 3));
    target.transform().SetPosition({5, 5, 5});
    engine->Frame();
    EXPECT_TRUE(fx.IsActive()) << "an effect that plays stays on";
    EXPECT_EQ(fx.transform().Position(), Vector3(5, 6, 5));

    effect.Play({9, 9, 9}, nullptr);
    EXPECT_EQ(effect.m_offsetPos, Vector3(0, 1, 0)) << "ignored while playing";
    // A lasts 0.25 s and B 0.5 s. After about 0.3 s only B is left, and after about 0.6 s neither
    // is, which is when the effect switches its object off and lets go of its target.
    engine->RunSeconds(0.3);
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_TRUE(fx.IsActive()) << "one system still plays";
    engine->RunSeconds(0.3);
    EXPECT_FALSE(fx.IsActive());
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_EQ(effect.m_followObj.Get(), nullptr);
}

TEST_F(Effects, CombineEffectStopsFollowingADestroyedObject) {
    SceneObject& fx = CreateObject("Trail");
    Particles(fx);
    auto& effect = fx.Add<CombineEffect>();
    SceneObject& target = CreateObject("Bomb");
    target.transform().SetPosition({4, 0, 0});
    effect.Play({}, &target);
    engine->Frame();
    Destroy(target);
    engine->RunFrames(3);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(effect.m_followObj.Get(), nullptr);
    // With its target gone the effect stays at the last place it followed to and goes on playing,
    // since its system loops.
    EXPECT_EQ(fx.transform().Position(), Vector3(4, 0, 0));
    EXPECT_TRUE(effect.IsPlaying());
}

TEST_F(Effects, SpriteAnimationFlipsThroughItsListAndEndsOrLoops) {
    std::vector<TexturePtr> frames;
    // Separate textures with no content are enough, because the shared pointers are compared by
    // identity.
    for (int i = 0; i < 3; ++i) frames.push_back(std::make_shared<Texture>());
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        SceneObject& o = CreateObject("Flipbook");
        o.SetActive(false);
        auto& sprite = o.Add<Sprite>();
        auto& anim = o.Add<ZvSpriteAnimation>();
        anim.m_list = frames;
        anim.m_timer = 0.1f;
        anim.m_loop = loop;
        anim.ShowAnim();
        EXPECT_TRUE(o.IsActive());
        EXPECT_EQ(sprite.sprite, frames[0]);
        // Each picture stands for 0.1 s. The samples fall near 0.125, 0.225 and 0.325 s, away from
        // the changes, so rounding to whole frames doesn't matter.
        engine->RunSeconds(0.125);
        EXPECT_EQ(sprite.sprite, frames[1]);
        engine->RunSeconds(0.1);
        EXPECT_EQ(sprite.sprite, frames[2]);
        engine->RunSeconds(0.1);
        // A run that doesn't loop ends by switching its object off with the last picture still
        // set, while a looping one wraps to the first.
        EXPECT_EQ(o.IsActive(), loop);
        EXPECT_EQ(sprite.sprite, loop ? frames[0] : frames[2]);
    }
}

TEST_F(Effects, SpriteAnimationWithAnEmptyListShowsNothingAndKeepsRunning) {
    SceneObject& o = CreateObject("Empty");
    auto& sprite = o.Add<Sprite>();
    o.Add<ZvSpriteAnimation>().m_timer = 0.05f;
    // Ten periods of the timer, so the step to a next picture comes due repeatedly with no list to
    // index.
    engine->RunSeconds(0.5);
    EXPECT_EQ(sprite.sprite, nullptr);
    EXPECT_TRUE(o.IsActive());
    EXPECT_TRUE(errors.empty());
}

TEST_F(Effects, ShakePulsesSquashAndStretchForOneSecond) {
    // Needs no engine: the caller passes in the elapsed time and gets back the scale to apply.
    ZvShake shake;
    EXPECT_EQ(shake.OnUpdate(0.1f), Vector3(1, 1, 1)) << "before any shake";
    struct Case {
        float at;
        Vector3 expected;
    };
    // Width and height move by opposite amounts while depth stays at 1. The swing fades with time:
    // 0.4 * 0.425 = 0.17 at 0.15 s, but 0.4 * 0.275 = 0.11 at 0.45 s.
    const Case cases[] = {{0.15f, {1.17f, 0.83f, 1}}, {0.3f, {1, 1, 1}}, {0.45f, {1.11f, 0.89f, 1}}, {1.0f, {1, 1, 1}}, {1.5f, {1, 1, 1}}};
    shake.Shake(1);
    float t = 0;
    const float dt = 1.0f / 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        Vector3 s;
        // The time carries over from case to case, so each entry counts from the call to Shake.
        // The small margin keeps rounding in the summed t from adding an extra step.
        while (t < c.at - 1e-4f) {
            s = shake.OnUpdate(dt);
            t += dt;
        }
        EXPECT_NEAR(s.x, c.expected.x, 2e-3f);
        EXPECT_NEAR(s.y, c.expected.y, 2e-3f);
        EXPECT_EQ(s.z, 1);
    }
    shake.Shake(2);
    // One step of 0.15 s reaches the same point as thirty small ones, and level 2 doubles the
    // swing from 0.17 to 0.34.
    EXPECT_NEAR(shake.OnUpdate(0.15f).x, 1 + 2 * 0.4f * 0.425f, 1e-4f) << "the level scales the swing";
}

// Calls the effect's update every frame, as an owner of a timeline does.
struct Driver : Component {
    // The reference reads as null once the effect is destroyed, so the driver then goes idle
    // instead of calling into a dead component.
    Ref<MovEffect> effect;
    int updates = 0;
    void OnFrame() override {
        if (effect) {
            effect->OnUpdate();
            ++updates;
        }
    }
};

// Plain pointers for the tests' convenience. They own nothing and must not be used once root has
// been destroyed.
struct Timeline {
    SceneObject* root;
    MovEffect* effect;
    EffectHelper *a, *b;
};

// Builds a two-step timeline: Bolt travels from start to end, and its end starts Blast. The root
// stays inactive until all elements are configured, so nothing runs on half-set fields.
Timeline MakeTimeline(bool withMarkers, bool listElements) {
    SceneObject& root = CreateObject("Spell");
    root.SetActive(false);
    if (withMarkers) {
        CreateObject("StartPos", &root.transform()).transform().SetPosition({0, 0, 0});
        CreateObject("EndPos", &root.transform()).transform().SetPosition({10, 0, 0});
    }
    auto element = [&](const char* name) -> EffectHelper& {
        SceneObject& o = CreateObject(name, &root.transform());
        auto& ps = o.Add<ParticleSystem>();
        ps.playOnCreate = false;
        ps.looping = true;
        ps.burstCount = 1;
        ps.startLifetimeMin = ps.startLifetimeMax = 0.05f;
        auto& e = o.Add<EffectHelper>();
        e.m_name = name;
        return e;
    };
    EffectHelper& a = element("Bolt");
    a.m_endType = EffectHelper::END::Move;
    a.m_vMovementFactor = {2, 0};  // half a second from start to end
    EffectTrigger half;
    half.m_nTriggerType = EffectHelper::TRIGGER::Move;
    half.m_val = 0.5f;
    // This trigger names no element and only raises the number 7, which the test later asks the
    // effect for.
    half.m_effectID = 7;
    EffectTrigger atEnd;
    atEnd.m_nTriggerType = EffectHelper::TRIGGER::End;
    // Must match the m_name of the second element, which waits for a trigger and would otherwise
    // never start.
    atEnd.m_effectName = "Blast";
    atEnd.m_inheritMovement = true;
    // The vectors hold copies, so whether a trigger has fired is read from a.m_triggers, not from
    // the locals.
    a.m_triggers = {half, atEnd};
    EffectSoundTrigger hit;
    hit.m_nTriggerType = EffectHelper::TRIGGER::End;
    hit.m_soundEvent = "hit";
    a.m_soundTriggers = {hit};

    EffectHelper& b = element("Blast");
    b.m_startType = EffectHelper::START::Trigger;
    b.m_endType = EffectHelper::END::Time;
    b.m_endTime = 0.25f;
    b.m_from = loc::ToPos;  // stays at the end

    auto& effect = root.Add<MovEffect>();
    // When the list is left empty, the effect has to gather the same elements from its children,
    // in the same order.
    if (listElements) effect.m_spellHelpers = {a, b};
    root.SetActive(true);
    return {&root, &effect, &a, &b};
}

TEST_F(Effects, MovEffectRunsItsTimelineMovesTriggersAndFinishes) {
    for (const bool listElements : {true, false}) {
        SCOPED_TRACE(listElements ? "listed in the scene" : "collected at creation");
        Timeline t = MakeTimeline(true, listElements);
        ASSERT_EQ(t.effect->m_spellHelpers.size(), 2u);
        EXPECT_EQ(t.effect->GetEffectHelperByIndex(1), t.b);
        EXPECT_EQ(t.effect->GetEffectHelperByIndex(2), nullptr);
        EXPECT_EQ(t.effect->GetEffectHelperByIndex(-1), nullptr);
        EXPECT_EQ(t.effect->GetEffectHelperByName("Blast"), t.b);
        EXPECT_EQ(t.effect->GetEffectHelperByName("None"), nullptr);
        auto& driver = CreateObject("Driver").Add<Driver>();
        driver.effect = *t.effect;

        // With the 0.25 s delay Bolt runs from 0.25 to 0.75 s and Blast for 0.25 s after that. The
        // checks at about 0.25, 0.5, 0.8 and 1.3 s fall into these phases.
        t.effect->Play(0.25f);
        EXPECT_TRUE(t.effect->IsPlaying());
        engine->RunSeconds(0.25);
        EXPECT_FALSE(t.a->m_started) << "the delay";
        engine->RunSeconds(0.25);
        EXPECT_TRUE(t.a->m_running);
        // Bolt covers 10 units in half a second, or 0.3125 per frame, so the tolerance allows for
        // being one frame off.
        EXPECT_NEAR(t.a->transform().Position().x, 5, 0.35f);
        // Passing true consumes the number, so the same question on the next line is answered with
        // false.
        EXPECT_TRUE(t.effect->IsTriggerActivated(7, true));
        EXPECT_FALSE(t.effect->IsTriggerActivated(7, false)) << "removed";
        EXPECT_TRUE(t.effect->IsTriggered());
        EXPECT_FALSE(t.b->m_started);

        engine->RunSeconds(0.3);
        EXPECT_FALSE(t.a->m_running);
        EXPECT_EQ(t.a->transform().Position(), Vector3(10, 0, 0));
        EXPECT_TRUE(t.a->m_soundTriggers[0].m_bSoundTriggered);
        EXPECT_TRUE(t.b->m_started) << "the bolt's end starts the blast";
        EXPECT_EQ(t.b->transform().Position(), Vector3(10, 0, 0));
        EXPECT_FALSE(t.effect->IsFinished());

        engine->RunSeconds(0.5);
        EXPECT_FALSE(t.b->m_running);
        EXPECT_TRUE(t.effect->IsFinished());
        EXPECT_TRUE(t.effect->OnUpdate());

        // The same objects are played again, so Play has to clear the started flags and fired
        // triggers, or Blast would not be started a second time.
        t.effect->Play(0);
        EXPECT_FALSE(t.a->m_started);
        EXPECT_FALSE(t.a->m_triggers[1].m_effectTriggered) << "triggers re-armed";
        engine->RunSeconds(0.1);
        EXPECT_TRUE(t.a->m_running);
        // Detached before the effect is stopped, so that the driver, which outlives this pass of
        // the loop, no longer updates it.
        driver.effect = nullptr;
        t.effect->Stop();
        EXPECT_FALSE(t.root->IsActive());
        Destroy(*t.root);
        engine->Frame();
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Effects, MovEffectWithoutMarkersOrParticlesRunsWithoutFailing) {
    Timeline t = MakeTimeline(false, true);
    Destroy(*t.b->Get<ParticleSystem>());
    auto& driver = CreateObject("Driver").Add<Driver>();
    driver.effect = *t.effect;
    // Supplies both ends directly in place of the missing marker objects. Bolt's final position of
    // (3, 1, 1) shows they were used.
    t.effect->SetFromToPos({1, 1, 1}, {3, 1, 1});
    t.effect->HideTestNodes();
    t.effect->Play(0);
    engine->RunSeconds(1.5);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(t.effect->IsFinished());
    EXPECT_EQ(t.a->transform().Position(), Vector3(3, 1, 1));

    t.effect->Pause();
    // Pausing after the end changes nothing: OnUpdate still reports the timeline as finished.
    EXPECT_TRUE(t.effect->OnUpdate());
    // Null is accepted and ignored, so callers need not check first.
    MovEffect::Unload(nullptr);
    MovEffect::Unload(t.effect);
    engine->Frame();
    // Unloading destroys the effect, and after one frame the driver's reference is empty.
    EXPECT_EQ(driver.effect.Get(), nullptr);
}

}  // namespace
