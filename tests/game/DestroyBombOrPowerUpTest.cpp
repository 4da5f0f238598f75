// Sections, each opening with a "// [SECTION] " line: Fixture, Bombs, Power-up effects.
#include <gtest/gtest.h>

#include <memory>
#include <initializer_list>
#include <set>
#include <string>

#include "engine/Time.h"
#include "engine/render/Renderers.h"
#include "game/DestroyBombOrPowerUp.h"
#include "game/DestroyFruit.h"
#include "game/FreezeEffect.h"
#include "game/FrenzyEffect.h"
#include "game/TwoTimesScoreEffect.h"
#include "game/RoundStats.h"
#include "shell/ChromaticAberration.h"
#include "shell/ComfortSettings.h"
#include "shell/SimpleCameraShake.h"
#include "shell/SoundManager.h"
#include "tests/support/RoundWorld.h"
#include "tests/support/SliceWorld.h"

using engine::Vector3;

namespace {

// [SECTION] Fixture

/// A mode scene from the round tests with the three power-up effects, the camera's shake and
/// fringe, and a sound table; bombs and bananas spawn empty "Debris" and "Particles".
struct EffectWorld {
    engine::Engine engine;
    roundtest::TempPrefs prefs;
    std::unique_ptr<roundtest::RoundWorld> round;
    TwoTimesScoreEffect* twoTimes = nullptr;
    engine::SceneObject* twoTimesText = nullptr;
    FrenzyEffect* frenzy = nullptr;
    FreezeEffect* freeze = nullptr;
    engine::Sprite* banner = nullptr;
    engine::SceneObject* snow = nullptr;
    SimpleCameraShake* shake = nullptr;
    ChromaticAberration* fringe = nullptr;
    SoundManager* sounds = nullptr;
    engine::AudioClipPtr impactClip = std::make_shared<engine::AudioClip>();
    engine::AudioClipPtr slowClip = std::make_shared<engine::AudioClip>();

    explicit EffectWorld(GameModes mode, bool withEffects = true) {
        engine::Templates::Register("Debris", nullptr);
        engine::Templates::Register("Particles", nullptr);
        round = std::make_unique<roundtest::RoundWorld>(roundtest::RoundOptions{.mode = mode});
        engine::Engine::ConstructionScope scope(engine);
        shake = &round->camera->sceneObject().Add<SimpleCameraShake>();
        fringe = &round->camera->sceneObject().Add<ChromaticAberration>();
        sounds = &engine::CreateObject("Sounds").Add<SoundManager>();
        sounds->m_IsNeedDestroy = true;
        sounds->m_listSound = {{"impact", SoundType::BombImpact, {impactClip}}, {"slow", SoundType::SlowMotion, {slowClip}}};
        if (!withEffects) {
            for (engine::Component* effect : std::initializer_list<engine::Component*>{round->freeze, round->frenzy, round->twoTimes})
                engine::Destroy(effect->sceneObject());
            return;
        }

        twoTimes = round->twoTimes;
        twoTimesText = twoTimes->twoTimesScoreText.Get();
        frenzy = round->frenzy;
        auto& flash = engine::CreateObject("Flash").Add<engine::Sprite>();
        banner = &engine::CreateObject("Banner").Add<engine::Sprite>();
        banner->color.a = 0;
        auto& particles = engine::CreateObject("FrenzyParticles");
        particles.SetActive(false);
        frenzy->frenzyParticleSystem = particles;
        frenzy->randomBgColorsForFrenzyMode = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        frenzy->startAndEndColor = {0.2f, 0.2f, 0.2f, 1};
        frenzy->changingColorSprite = flash;
        frenzy->frenzyScreenSprites = {banner};
        frenzy->textFadeInSpeed = 0.5f;
        frenzy->textFadeOutSpeed = 0.5f;
        frenzy->textFreezeDuration = 10;
        frenzy->psDuration = 1;
        frenzy->loopThruColorAmt = 4;

        freeze = round->freeze;
        snow = &engine::CreateObject("Snow");
        snow->SetActive(false);
        freeze->snowEffect = *snow;
        auto& freezeBanner = engine::CreateObject("FreezeBanner").Add<engine::Sprite>();
        auto& border = engine::CreateObject("FrostBorder").Add<engine::Sprite>();
        freeze->freezeScreenSprites = {freezeBanner, border};
        freeze->textFadeInSpeed = 0.5f;
        freeze->textFadeOutSpeed = 0.5f;
        freeze->textFreezeDuration = 1;
        freeze->borderFadeInSpeed = 0.5f;
        freeze->borderFadeOutSpeed = 0.5f;
        freeze->borderFreezeDuration = 3;
    }

    /// A still bomb or banana of the kind, cuttable at once.
    DestroyBombOrPowerUp& Thrown(ObjectType type, const Vector3& at = Vector3(0, 4, 0)) {
        engine::SceneObject& o = engine::CreateObject(std::string(ToString(type)));
        o.SetTag(std::string(DestroyBombOrPowerUp::kBombOrPowerUpTag));
        o.SetLayer(content::Layers::kSliceable);
        o.transform().SetPosition(at);
        o.Add<engine::RigidBody>().SetGravityOn(false);
        auto& cut = o.Add<DestroyBombOrPowerUp>();
        cut.oType = type;
        const engine::Template* debris = engine::Templates::Find("Debris");
        const engine::Template* particles = engine::Templates::Find("Particles");
        cut.minusTenBombGibs = cut.gameOverBombGibs = debris;
        cut.twoTimesScoreParticleEffect = cut.frenzyParticleEffect = cut.freezeParticleEffect = particles;
        cut.minusTenParticleEffect = cut.gameOverBombParticleEffect = particles;
        return cut;
    }

    /// A still fruit that finds the double-score effect on its first frame.
    DestroyFruit& Fruit(const Vector3& at, float radius = 0.5f) {
        engine::SceneObject& o = engine::CreateObject("Fruit");
        o.SetTag(std::string(Tags::fruitTag));
        o.SetLayer(content::Layers::kSliceable);
        o.transform().SetPosition(at);
        o.Add<engine::RigidBody>().SetGravityOn(false);
        o.Add<engine::SphereCollider>().SetRadius(radius);
        auto& cut = o.Add<DestroyFruit>();
        cut.inGameScene = true;
        return cut;
    }
};

Vector3 PositionOf(std::string_view name) {
    for (const auto& o : engine::Engine::Current().objects())
        if (o->name() == name && !o->IsDestroyPending()) return o->transform().Position();
    ADD_FAILURE() << "no object named " << name;
    return Vector3(-1e9f);
}

// [SECTION] Bombs

struct MinusTenCase {
    int before, after;
};

class MinusTenBomb : public ::testing::TestWithParam<MinusTenCase> {};

TEST_P(MinusTenBomb, TakesTenPointsButNeverBelowZero) {
    EffectWorld world(GameModes::Arcade);
    DestroyBombOrPowerUp& bomb = world.Thrown(ObjectType::MinusTenBomb);
    world.engine.Frame();
    GameVariables::ArcadeModeScore = GetParam().before;
    bomb.ActivateDestructionPerObjecType();
    EXPECT_EQ(GameVariables::ArcadeModeScore, GetParam().after);
    EXPECT_FALSE(bomb.sceneObject().IsActive());
}

INSTANTIATE_TEST_SUITE_P(Scores, MinusTenBomb,
                         ::testing::Values(MinusTenCase{0, 0}, MinusTenCase{7, 0}, MinusTenCase{10, 0}, MinusTenCase{11, 1},
                                           MinusTenCase{25, 15}));

// The camera shakes for the default half second, the fringe swells, debris and particles
// appear at the bomb and in front of it.
TEST(DestroyBombOrPowerUp, MinusTenBombShakesAndLeavesDebris) {
    EffectWorld world(GameModes::Arcade);
    const Vector3 at(6, 4, 0);
    DestroyBombOrPowerUp& bomb = world.Thrown(ObjectType::MinusTenBomb, at);
    world.engine.Frame();
    const Vector3 cameraStart = world.round->camera->transform().Position();
    bomb.ActivateDestructionPerObjecType();
    EXPECT_EQ(PositionOf("Debris"), at);
    EXPECT_EQ(PositionOf("Particles"), at - Vector3(0, 0, 20));
    world.engine.RunFrames(20);
    EXPECT_NE(world.round->camera->transform().Position(), cameraStart);
    EXPECT_GT(world.fringe->elapsed, world.fringe->minTime);
    world.engine.RunFrames(12);  // past 0.5 s
    EXPECT_EQ(world.round->camera->transform().Position(), cameraStart);
}

// In Classic every marker turns red at once and the round ends on the next frame.
TEST(DestroyBombOrPowerUp, GameOverBombEndsTheClassicRound) {
    EffectWorld world(GameModes::Classic);
    DestroyBombOrPowerUp& bomb = world.Thrown(ObjectType::GameOverBomb);
    world.engine.Frame();
    for (auto* m : world.round->blue) ASSERT_TRUE(m->IsActive());
    const Vector3 cameraStart = world.round->camera->transform().Position();

    bomb.ActivateDestructionPerObjecType();

    EXPECT_EQ(GameVariables::FruitMissed, GameController::kGameOverMisses);
    for (auto* m : world.round->blue) EXPECT_FALSE(m->IsActive());
    for (auto* m : world.round->red) EXPECT_TRUE(m->IsActive());
    EXPECT_FALSE(world.round->slicer->IsActive());
    EXPECT_TRUE(world.round->controller->gameIsRunning);
    EXPECT_FALSE(bomb.sceneObject().IsActive());
    EXPECT_EQ(world.sounds->m_audioSource->clip, world.impactClip);
    EXPECT_EQ(slicetest::CountNamed("Debris"), 1);

    world.engine.Frame();
    EXPECT_FALSE(world.round->controller->gameIsRunning);
    EXPECT_TRUE(world.round->panel->IsActive());

    // A three-second shake: still going at 2.5 s, over at 3 s.
    world.engine.RunFrames(150);
    EXPECT_NE(world.round->camera->transform().Position(), cameraStart);
    world.engine.RunFrames(32);
    EXPECT_EQ(world.round->camera->transform().Position(), cameraStart);
}

// Farther fruit are pushed harder; a fruit whose nearest point lies beyond the blast is not,
// and neither is anything that is not fruit.
TEST(DestroyBombOrPowerUp, BlastPushesFruitByTheirDistance) {
    EffectWorld world(GameModes::Arcade);
    const Vector3 at(0, 4, 0);
    DestroyBombOrPowerUp& bomb = world.Thrown(ObjectType::MinusTenBomb, at);
    DestroyFruit& near = world.Fruit(at + Vector3(4, 0, 0));
    DestroyFruit& far = world.Fruit(at + Vector3(0, -40, 0));
    DestroyFruit& beyond = world.Fruit(at + Vector3(-49, 0, 0), 0.5f);  // surface 48.5 away
    engine::SceneObject& rock = engine::CreateObject("Rock");
    rock.transform().SetPosition(at + Vector3(5, 0, 0));
    rock.Add<engine::RigidBody>().SetGravityOn(false);
    rock.Add<engine::SphereCollider>();
    world.engine.Frame();

    bomb.ActivateDestructionPerObjecType();

    auto speed = [](DestroyFruit& f) { return glm::length(f.Get<engine::RigidBody>()->velocity()); };
    EXPECT_NEAR(speed(near), 3 * 4, 1e-3f);
    EXPECT_NEAR(speed(far), 3 * 40, 1e-2f);
    EXPECT_EQ(speed(beyond), 0);
    EXPECT_EQ(glm::length(rock.Get<engine::RigidBody>()->velocity()), 0);
    EXPECT_LT(far.Get<engine::RigidBody>()->velocity().y, 0);  // away from the bomb
}

// [SECTION] Power-up effects

// Double score lasts 10 s from its first start, even when a second banana is cut meanwhile.
TEST(TwoTimesScoreEffect, ArcadeFruitCountTwoForTenSeconds) {
    EffectWorld world(GameModes::Arcade);
    world.engine.RunSeconds(GameController::kLeadInSeconds + 0.1f);  // the round has zeroed its score
    ASSERT_FALSE(world.twoTimesText->IsActive());
    auto cutFruitAndGetPoints = [&] {
        DestroyFruit& fruit = world.Fruit({0, 0, 0});
        world.engine.Frame();
        const int before = GameVariables::ArcadeModeScore;
        fruit.CutFruit(1);
        return GameVariables::ArcadeModeScore - before;
    };
    EXPECT_EQ(cutFruitAndGetPoints(), 1);

    DestroyBombOrPowerUp& first = world.Thrown(ObjectType::TwoTimesScoreBanana);
    first.ActivateDestructionPerObjecType();
    EXPECT_FALSE(first.sceneObject().IsActive());
    EXPECT_TRUE(world.twoTimes->twoTimesScoreIsOn);
    EXPECT_TRUE(world.twoTimesText->IsActive());
    world.engine.RunSeconds(5);
    world.Thrown(ObjectType::TwoTimesScoreBanana).ActivateDestructionPerObjecType();
    world.engine.RunSeconds(4.8f);
    EXPECT_EQ(cutFruitAndGetPoints(), 2);
    world.engine.RunSeconds(0.3f);
    EXPECT_FALSE(world.twoTimes->twoTimesScoreIsOn);
    EXPECT_FALSE(world.twoTimesText->IsActive());
    EXPECT_EQ(cutFruitAndGetPoints(), 1);
}

// A frenzy asks for one side salvo at once and one when its banner starts to fade out.
TEST(FrenzyEffect, BringsTwoSideSalvosAndEndsAfterItsParticles) {
    EffectWorld world(GameModes::Arcade);
    world.engine.Frame();
    std::set<const engine::SceneObject*> active;
    int sideLaunches = 0;
    auto step = [&](double seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60 + 0.5); ++f) {
            world.engine.Frame();
            for (const auto* pool : world.round->fruitPools)
                for (const auto& o : pool->pooledObjects) {
                    const engine::SceneObject* fruit = o.Get();
                    if (!fruit) continue;
                    if (!fruit->IsActive()) {
                        active.erase(fruit);
                    } else if (active.insert(fruit).second && std::abs(fruit->transform().Position().x) > 15) {
                        ++sideLaunches;
                    }
                }
        }
    };
    world.Thrown(ObjectType::FrenzyBanana).ActivateDestructionPerObjecType();
    EXPECT_TRUE(world.frenzy->frenzyEffectIsOn);
    EXPECT_EQ(world.sounds->m_audioSource->clip, world.slowClip);

    step(6);  // the first salvo's waits are at most 5 s
    EXPECT_EQ(sideLaunches, 3);
    EXPECT_GT(world.banner->color.a, 0.9f);
    EXPECT_TRUE(world.frenzy->frenzyParticleSystem->IsActive());
    EXPECT_EQ(world.frenzy->changingColorSprite->color, world.frenzy->startAndEndColor);
    EXPECT_EQ(world.frenzy->backgroundColorCount, 1);  // four steps through three colours
    step(3.9);
    EXPECT_EQ(sideLaunches, 3);
    step(2.4);  // 12.3 s
    EXPECT_TRUE(world.frenzy->frenzyEffectIsOn);
    EXPECT_EQ(world.banner->color.a, 0);
    step(0.4);  // past 0.5 + 1 + 10 + 1 s
    EXPECT_FALSE(world.frenzy->frenzyEffectIsOn);
    EXPECT_FALSE(world.frenzy->frenzyParticleSystem->IsActive());
    step(3.5);  // the second salvo's waits ran from 10 s to at most 15 s
    EXPECT_EQ(sideLaunches, 6);
}

// Game time runs at half speed from the end of the banner's fade-in until the snow ends,
// and with it the round clock.
TEST(FreezeEffect, HalvesGameSpeedForItsDuration) {
    EffectWorld world(GameModes::Arcade);
    world.engine.RunSeconds(GameController::kLeadInSeconds + 1);
    ASSERT_FALSE(world.round->timer->stop);
    world.Thrown(ObjectType::FreezeBanana).ActivateDestructionPerObjecType();
    EXPECT_TRUE(world.freeze->freezeEffectIsOn);
    EXPECT_EQ(FreezeEffect::instance.Get(), world.freeze);

    world.engine.RunFrames(24);  // 0.4 s
    EXPECT_EQ(engine::Time::Scale(), 1);
    world.engine.RunFrames(12);  // 0.6 s
    EXPECT_EQ(engine::Time::Scale(), FreezeEffect::kSlowTimeScale);
    EXPECT_TRUE(world.snow->IsActive());
    const float clock = world.round->timer->timeLeft;
    world.engine.RunFrames(60);
    EXPECT_NEAR(clock - world.round->timer->timeLeft, 0.5f, 1e-3f);

    // The end comes borderFreezeDuration + 1 s of game time later: 8 s of real time.
    world.engine.RunFrames(504 - 96);  // 8.4 s after the cut
    EXPECT_TRUE(world.freeze->freezeEffectIsOn);
    world.engine.RunFrames(12);  // 8.6 s
    EXPECT_FALSE(world.freeze->freezeEffectIsOn);
    EXPECT_EQ(engine::Time::Scale(), 1);
    EXPECT_FALSE(world.snow->IsActive());
}

// Without effect objects in the scene a banana cut still does the rest and goes back.
TEST(DestroyBombOrPowerUp, BananasWithoutTheirEffectStillGoBack) {
    EffectWorld world(GameModes::Arcade, false);
    world.engine.Frame();  // the effects are gone
    for (ObjectType type : {ObjectType::TwoTimesScoreBanana, ObjectType::FrenzyBanana, ObjectType::FreezeBanana}) {
        DestroyBombOrPowerUp& banana = world.Thrown(type);
        world.engine.Frame();
        banana.ActivateDestructionPerObjecType();
        EXPECT_FALSE(banana.sceneObject().IsActive()) << ToString(type);
    }
    EXPECT_EQ(slicetest::CountNamed("Particles"), 3);
    EXPECT_EQ(engine::Time::Scale(), 1);
}

// The frenzy tint changes colour less than three times a second with bounded alpha, slower and
// fainter with the "reduce flashing and shake" switch on, and stops when the round ends.
TEST(FrenzyEffect, TintFlashesGentlyAndStopsWithTheRound) {
    struct Case {
        bool calm;
        bool roundEnds;
        float maxAlpha;
    };
    for (const Case c : {Case{false, false, FrenzyEffect::kMaxTintAlpha}, Case{true, false, FrenzyEffect::kCalmMaxTintAlpha},
                         Case{false, true, FrenzyEffect::kMaxTintAlpha}}) {
        SCOPED_TRACE(testing::Message() << "calm " << c.calm << ", round ends " << c.roundEnds);
        EffectWorld world(GameModes::Arcade);
        ComfortSettings::SetReduceFlashingAndShake(c.calm);
        world.frenzy->loopThruColorAmt = 12;
        world.engine.RunSeconds(GameController::kLeadInSeconds + 0.5);
        world.Thrown(ObjectType::FrenzyBanana).ActivateDestructionPerObjecType();
        engine::Sprite& tint = *world.frenzy->changingColorSprite;
        engine::Color last = tint.color;
        std::vector<double> changes;
        for (int f = 0; f < 60 * 12; ++f) {
            if (c.roundEnds && f == 60) world.round->controller->ZeroGameTimeAndEndGame();
            world.engine.Frame();
            if (tint.color != last) changes.push_back(engine::Time::GameSeconds());
            last = tint.color;
            if (tint.color != world.frenzy->startAndEndColor) {
                EXPECT_LE(tint.color.a, c.maxAlpha + 1e-6f);
            }
        }
        const double minGap = c.calm ? 0.75 : 1.0 / 3;
        for (size_t i = 1; i < changes.size(); ++i) EXPECT_GT(changes[i] - changes[i - 1], minGap) << i;
        if (c.roundEnds) {
            EXPECT_LE(changes.size(), 4u) << "it went on after the round ended";
        } else {
            EXPECT_GE(changes.size(), 6u);
        }
        EXPECT_EQ(tint.color, world.frenzy->startAndEndColor);
    }
}

// An object kind outside the enumeration is a bad scene value: its cut does nothing.
TEST(DestroyBombOrPowerUp, UnknownKindDoesNothing) {
    EffectWorld world(GameModes::Arcade);
    world.engine.Frame();
    for (const int32_t kind : {-1, 5, 1000}) {
        DestroyBombOrPowerUp& thing = world.Thrown(static_cast<ObjectType>(kind));
        world.engine.Frame();
        thing.ActivateDestructionPerObjecType();
        EXPECT_TRUE(thing.sceneObject().IsActive()) << kind;
    }
    EXPECT_EQ(RoundStats::bombsCut, 0);
    EXPECT_EQ(RoundStats::powerupsCut, (std::array<int32_t, 3>{}));
}

// Effects whose dressing is missing from the scene still end: game speed comes back and the
// flags go off, so the launcher offers those power-ups again.
TEST(PowerUpEffects, EndEvenWithoutTheirDressing) {
    engine::Engine e;
    auto& freeze = engine::CreateObject("Freeze").Add<FreezeEffect>();
    freeze.textFadeInSpeed = 0.5f;
    freeze.borderFreezeDuration = 1;
    auto& frenzy = engine::CreateObject("Frenzy").Add<FrenzyEffect>();
    frenzy.loopThruColorAmt = 3;
    auto& twoTimes = engine::CreateObject("TwoTimes").Add<TwoTimesScoreEffect>();
    e.Frame();
    freeze.StartEffect();
    frenzy.StartEffect();
    twoTimes.StartEffect();
    e.RunSeconds(1);
    EXPECT_EQ(engine::Time::Scale(), FreezeEffect::kSlowTimeScale);
    e.RunSeconds(4);  // real seconds while slowed: the freeze's 2 s of game time are over
    EXPECT_FALSE(freeze.freezeEffectIsOn);
    EXPECT_EQ(engine::Time::Scale(), 1);
    e.RunSeconds(TwoTimesScoreEffect::kDurationSeconds);
    EXPECT_FALSE(frenzy.frenzyEffectIsOn);
    EXPECT_FALSE(twoTimes.twoTimesScoreIsOn);
}

}  // namespace
