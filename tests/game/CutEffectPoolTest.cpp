#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/procedural/FruitMeshes.h"
#include "content/templates/GameplayTemplates.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Templates.h"
#include "engine/render/Renderers.h"
#include "game/CutEffectPool.h"
#include "game/GameTypes.h"
#include "game/SplatterFade.h"
#include "tests/support/SliceWorld.h"

using engine::Vector3;
using slicetest::SliceWorld;

namespace {

// What a player could see of an effect in one frame: whether it is there, where each of its
// parts is, their tints and how many particles fly.
struct Look {
    bool shown = false;
    std::vector<Vector3> positions;
    std::vector<float> alphas;
    std::vector<size_t> particles;
};

Look LookOf(engine::SceneObject& root) {
    Look look;
    look.shown = root.IsActiveInTree() && !root.IsDestroyPending();
    if (!look.shown) return look;
    std::vector<engine::Transform*> stack{&root.transform()};
    while (!stack.empty()) {
        engine::Transform* t = stack.back();
        stack.pop_back();
        look.positions.push_back(t->Position());
        if (auto* r = t->sceneObject().Get<engine::MeshRenderer>()) look.alphas.push_back(r->tint.a);
        if (auto* p = t->sceneObject().Get<engine::ParticleSystem>()) look.particles.push_back(p->particles().size());
        for (size_t i = 0; i < t->ChildCount(); ++i) stack.push_back(&t->Child(i));
    }
    return look;
}

constexpr int kWatchedFrames = 5 * 60;  // longer than any cut effect lives

std::vector<Look> Watch(SliceWorld& world, engine::SceneObject& effect) {
    engine::Ref<engine::SceneObject> handle(effect);
    std::vector<Look> frames;
    for (int f = 0; f < kWatchedFrames; ++f) {
        world.engine.Frame();
        frames.push_back(handle ? LookOf(*handle) : Look{});
    }
    return frames;
}

// Filled before it wakes, as a scene builder fills it.
CutEffectPool& LivePool(const std::string& effect, int warm) {
    engine::SceneObject& holder = engine::CreateObject("Effects");
    holder.SetActive(false);
    CutEffectPool& pool = holder.Add<CutEffectPool>();
    pool.warm.push_back({engine::Templates::Find(effect), warm});
    holder.SetActive(true);
    return pool;
}

void ExpectSameFrames(const std::vector<Look>& fresh, const std::vector<Look>& reused) {
    ASSERT_EQ(fresh.size(), reused.size());
    for (size_t f = 0; f < fresh.size(); ++f) {
        ASSERT_EQ(fresh[f].shown, reused[f].shown) << "frame " << f;
        ASSERT_EQ(fresh[f].positions.size(), reused[f].positions.size()) << "frame " << f;
        for (size_t i = 0; i < fresh[f].positions.size(); ++i)
            ASSERT_NEAR(glm::length(fresh[f].positions[i] - reused[f].positions[i]), 0, 1e-3f) << "frame " << f << " part " << i;
        ASSERT_EQ(fresh[f].alphas, reused[f].alphas) << "frame " << f;
        // Particle lifetimes come from the effects' own random stream, which no test seeds: the
        // burst's size and its end are what must match.
        if (f == 0 || f + 1 == fresh.size()) {
            ASSERT_EQ(fresh[f].particles, reused[f].particles) << "frame " << f;
        }
    }
}

// A copy used once, parked and spawned again plays frame for frame as a fresh instance: the
// pieces fly apart the same, the splatter holds and fades the same, the burst throws the same
// particles, and each goes away at the same moment.
TEST(CutEffectPool, AReusedCopyPlaysAsAFreshInstance) {
    const std::vector<std::string> effects = {
        content::FruitPiecesTemplateName(content::procedural::FruitKind::Apple, 2),
        content::FruitSliceTemplateName(content::procedural::FruitKind::Apple, 1),
        content::FruitBurstTemplateName(content::procedural::FruitKind::Apple),
        "Bomb/MinusTen/Debris",
    };
    const Vector3 at(3, 2, 0);
    for (const std::string& name : effects) {
        SCOPED_TRACE(name);
        std::vector<Look> fresh, reused;
        {
            // The same first appearance as in the pooled world, so both compare at the same game time.
            SliceWorld world;
            content::RegisterGameplayTemplates();
            world.engine.Frame();
            const engine::Template& effect = *engine::Templates::Find(name);
            Watch(world, engine::Instantiate(effect, {-5, -4, 0}, engine::EulerToQuaternion({0, 0, 40})));
            engine::Random::Seed(11);
            fresh = Watch(world, engine::Instantiate(effect, at, engine::kIdentityRotation));
        }
        {
            SliceWorld world;
            content::RegisterGameplayTemplates();
            CutEffectPool& pool = LivePool(name, 1);
            world.engine.Frame();
            const engine::Template& effect = *engine::Templates::Find(name);
            engine::SceneObject& first = CutEffectPool::Spawn(effect, {-5, -4, 0}, engine::EulerToQuaternion({0, 0, 40}));
            Watch(world, first);
            ASSERT_FALSE(first.IsActive()) << "parked after its removal";
            engine::Random::Seed(11);
            engine::SceneObject& second = CutEffectPool::Spawn(effect, at, engine::kIdentityRotation);
            EXPECT_EQ(&second, &first);
            EXPECT_EQ(pool.Size(effect), 1);
            reused = Watch(world, second);
        }
        ExpectSameFrames(fresh, reused);
    }
}

// Warming leaves the game's random stream as it was (a copy's waking draws are given back),
// so a recorded round replays the same with or without the pool.
TEST(CutEffectPool, WarmingDrawsNoRandomNumbers) {
    SliceWorld world;
    content::RegisterGameplayTemplates();
    engine::Random::Seed(5);
    const float without = engine::Random::Range(0.0f, 1.0f);
    engine::Random::Seed(5);
    CutEffectPool& pool = LivePool(content::FruitBurstTemplateName(content::procedural::FruitKind::Apple), 4);
    world.engine.Frame();
    EXPECT_EQ(pool.Size(*engine::Templates::Find(content::FruitBurstTemplateName(content::procedural::FruitKind::Apple))), 4);
    EXPECT_EQ(engine::Random::Range(0.0f, 1.0f), without);
}

// Busy copies are never handed out twice: the pool grows instead, and a removal frees a copy
// that the next spawn takes rather than growing again.
TEST(CutEffectPool, GrowsWhenEveryCopyIsBusyAndReusesFreedOnes) {
    SliceWorld world;
    content::RegisterGameplayTemplates();
    const std::string name = content::FruitSliceTemplateName(content::procedural::FruitKind::Apple, 0);
    const engine::Template& effect = *engine::Templates::Find(name);
    CutEffectPool& pool = LivePool(name, 2);
    world.engine.Frame();
    engine::SceneObject* a = &CutEffectPool::Spawn(effect, {0, 0, 0}, engine::kIdentityRotation);
    engine::SceneObject* b = &CutEffectPool::Spawn(effect, {1, 0, 0}, engine::kIdentityRotation);
    engine::SceneObject* c = &CutEffectPool::Spawn(effect, {2, 0, 0}, engine::kIdentityRotation);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    EXPECT_EQ(pool.Size(effect), 3);
    CutEffectPool::Remove(*b, 0);
    world.engine.Frame();
    EXPECT_FALSE(b->IsActive());
    EXPECT_EQ(&CutEffectPool::Spawn(effect, {3, 0, 0}, engine::kIdentityRotation), b);
    EXPECT_EQ(pool.Size(effect), 3);
    EXPECT_EQ(b->transform().Position(), Vector3(3, 0, 0));
}

// The renderer makes ready at load only what parked copies wear. Warming wakes every copy with
// the same given-back draws, so without taking turns they would all park in one silhouette and
// the others would be first drawn in play.
TEST(CutEffectPool, WarmedSplattersWearEveryLookBetweenThem) {
    SliceWorld world;
    content::RegisterGameplayTemplates();
    const std::string name = content::FruitSliceTemplateName(content::procedural::FruitKind::Apple, 0);
    LivePool(name, content::kSplatterShapes);
    world.engine.Frame();
    std::set<engine::Material*> worn, looks;
    const auto parked = engine::FindAll<SplatterFade>(true);
    ASSERT_EQ(parked.size(), static_cast<size_t>(content::kSplatterShapes));
    for (const SplatterFade* copy : parked) {
        EXPECT_FALSE(copy->sceneObject().IsActiveInTree());
        for (const auto& shape : copy->shapes) looks.insert(shape.get());
        worn.insert(copy->sceneObject().GetInChildren<engine::MeshRenderer>(true)->material.get());
    }
    EXPECT_EQ(looks.size(), static_cast<size_t>(content::kSplatterShapes));
    EXPECT_EQ(worn, looks);
}

// The peak counts copies out at once, not spawns: what a scene's warm count has to cover.
TEST(CutEffectPool, PeakIsTheMostCopiesOutAtOnce) {
    SliceWorld world;
    content::RegisterGameplayTemplates();
    const std::string name = content::FruitBurstTemplateName(content::procedural::FruitKind::Apple);
    const engine::Template& effect = *engine::Templates::Find(name);
    CutEffectPool& pool = LivePool(name, 1);
    world.engine.Frame();
    for (int i = 0; i < 3; ++i) {
        CutEffectPool::Remove(CutEffectPool::Spawn(effect, Vector3(0), engine::kIdentityRotation), 0);
        world.engine.Frame();
    }
    EXPECT_EQ(pool.Peak(effect), 1);
    EXPECT_EQ(pool.Size(effect), 1);
    CutEffectPool::Spawn(effect, Vector3(0), engine::kIdentityRotation);
    CutEffectPool::Spawn(effect, Vector3(0), engine::kIdentityRotation);
    EXPECT_EQ(pool.Peak(effect), 2);
    EXPECT_EQ(pool.Size(effect), 2);
}

// Outside a mode scene there is no pool: a spawn is an instantiation and a removal destroys.
TEST(CutEffectPool, WithoutAPoolSpawnInstantiatesAndRemoveDestroys) {
    SliceWorld world;
    content::RegisterGameplayTemplates();
    const std::string name = content::FruitBurstTemplateName(content::procedural::FruitKind::Apple);
    engine::SceneObject& burst = CutEffectPool::Spawn(*engine::Templates::Find(name), {0, 0, 0}, engine::kIdentityRotation);
    EXPECT_EQ(burst.Get<PooledEffect>(), nullptr);
    engine::Ref<engine::SceneObject> handle(burst);
    CutEffectPool::Remove(burst, 0);
    world.engine.Frame();
    EXPECT_FALSE(handle);
}

// Waking an effect that starts hidden (the freeze snow, the frenzy sparks) at load must not
// show it: it goes back to sleep with no particles, playing nothing and drawing no game random
// numbers, and its first real showing bursts as one never woken does.
TEST(CutEffectPool, WakingAHiddenEffectShowsNothingAndItStillPlaysLater) {
    SliceWorld world;
    const auto hiddenBurst = [](const char* name) -> engine::ParticleSystem& {
        engine::SceneObject& o = engine::CreateObject(name);
        o.SetActive(false);
        auto& particles = o.Add<engine::ParticleSystem>();
        particles.Apply({.looping = true, .burstCount = 12, .maxParticles = 40, .material = {}});
        return particles;
    };
    engine::ParticleSystem& woken = hiddenBurst("Woken");
    engine::ParticleSystem& untouched = hiddenBurst("Untouched");
    engine::Random::Seed(9);
    const float without = engine::Random::Range(0.0f, 1.0f);
    engine::Random::Seed(9);
    WakeUnplayed(woken.sceneObject());
    EXPECT_EQ(engine::Random::Range(0.0f, 1.0f), without);
    EXPECT_FALSE(woken.sceneObject().IsActive());
    EXPECT_TRUE(woken.particles().empty());
    EXPECT_FALSE(woken.IsPlaying());
    EXPECT_TRUE(woken.playOnCreate);
    world.engine.Frame();
    woken.sceneObject().SetActive(true);
    untouched.sceneObject().SetActive(true);
    EXPECT_TRUE(woken.IsPlaying());
    EXPECT_EQ(woken.particles().size(), 12u);
    EXPECT_EQ(woken.particles().size(), untouched.particles().size());
}

}  // namespace
