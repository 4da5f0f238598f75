/*
 * Tests the object pool and the category pool that looks pools up by template name, against a live
 * engine and a captured log. MakePool builds a pool through CreatePool and then sets its mode.
 * With m_autoReturn the copies stay in the pool and their own active flag tells whether they are
 * busy; without it Get takes a copy out of m_list and Return puts it back. Destruction is
 * deferred, so the tests run a Frame before they check through a Ref whether an object survived.
 */
#include "core/ZvObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ZvCategoryPool.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

using engine::SceneObject;
using Zv::ZvObjectPool;

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink is set before the engine is made, so lines logged during its start are caught
        // too. It holds this, so it must not outlive the fixture.
        engine::Log::SetSink([this](engine::Log::Level, std::string_view line) { m_log.emplace_back(line); });
        m_engine = std::make_unique<engine::Engine>();
        m_coin = &engine::Templates::Register("Coin", [](SceneObject&) {});
        m_gem = &engine::Templates::Register("Gem", [](SceneObject&) {});
    }
    void TearDown() override {
        // The engine goes first, while the sink can still write to m_log; clearing the sink then
        // drops its pointer to this fixture.
        m_engine.reset();
        engine::Log::SetSink({});
    }
    ZvObjectPool& MakePool(int count, bool autoReturn, int step = 5) {
        // The copies exist when CreatePool returns, so mode and step are set on a pool that is
        // already filled.
        ZvObjectPool* pool = ZvObjectPool::CreatePool(m_coin, count, nullptr, true);
        pool->m_autoReturn = autoReturn;
        pool->m_step = step;
        return *pool;
    }
    static std::vector<std::string> ChildNames(const ZvObjectPool& pool) {
        std::vector<std::string> names;
        // An object waiting to be destroyed can still be a child, so pending ones are left out of
        // the names.
        for (engine::Transform* c : pool.transform().children())
            if (!c->sceneObject().IsDestroyPending()) names.push_back(c->sceneObject().name());
        return names;
    }
    // Lines pile up for the whole test, so a match may come from any earlier call, not just the
    // last one.
    bool Logged(const std::string& part) const {
        for (const auto& l : m_log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<engine::Engine> m_engine;
    const engine::Template* m_coin = nullptr;
    const engine::Template* m_gem = nullptr;
    std::vector<std::string> m_log;
};

TEST_F(ObjectPoolTest, SetUpMakesNamedInactiveCopiesUnderAPoolNamedAfterTheTemplate) {
    ZvObjectPool& pool = MakePool(3, true);
    EXPECT_EQ(pool.name(), "CoinPool");
    EXPECT_EQ(ChildNames(pool), (std::vector<std::string>{"Coin-1", "Coin-2", "Coin-3"}));
    for (engine::Transform* c : pool.transform().children()) EXPECT_FALSE(c->sceneObject().IsActive());
    pool.SetUpPool(true);  // again: exactly three, renamed from 1
    EXPECT_EQ(ChildNames(pool), (std::vector<std::string>{"Coin-1", "Coin-2", "Coin-3"}));
}

TEST_F(ObjectPoolTest, AutoReturnHandsOutByOwnActiveFlagGrowsOrRepeatsWhenAllAreBusy) {
    ZvObjectPool& pool = MakePool(2, true);
    // The pool's own object being off must not make its copies look busy.
    pool.sceneObject().SetActive(false);
    SceneObject* first = pool.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Coin-1");
    first->SetActive(true);
    SceneObject* second = pool.Get();
    EXPECT_EQ(second->name(), "Coin-2");
    second->SetActive(true);

    // Both copies are active now. With m_visual on, Get repeats the first copy instead of growing
    // the pool.
    pool.m_visual = true;
    EXPECT_EQ(pool.Get(), first);
    EXPECT_EQ(pool.CopyCount(), 2);

    // With m_visual off the pool grows by the step, 2 + 5 = 7, m_count follows, and the first new
    // copy is handed out.
    pool.m_visual = false;
    SceneObject* third = pool.Get();
    EXPECT_EQ(pool.CopyCount(), 7);
    EXPECT_EQ(pool.m_count, 7);
    EXPECT_EQ(third->name(), "Coin-3");
    EXPECT_EQ(pool.Get(), third) << "a free copy stays free until activated";
}

TEST_F(ObjectPoolTest, TakeAndReturnIgnoresDoubleAndForeignReturnsAndDestroysSurplus) {
    ZvObjectPool& pool = MakePool(2, false);
    SceneObject* a = pool.Get();
    SceneObject* b = pool.Get();
    ASSERT_NE(a, b);
    EXPECT_TRUE(pool.m_list.empty());
    pool.Return(a);
    // Were a listed twice, two later takes would give the same object to two users.
    pool.Return(a);
    EXPECT_TRUE(Logged("returned twice"));
    EXPECT_EQ(pool.m_list.size(), 1u);

    ZvObjectPool* other = ZvObjectPool::CreatePool(m_gem, 1, nullptr, true);
    SceneObject* gem = other->Get();
    pool.Return(gem);
    EXPECT_TRUE(Logged("not a copy of this pool"));
    EXPECT_EQ(pool.m_list.size(), 1u);

    // After the ignored returns, two takes still give two different objects.
    SceneObject* x = pool.Get();
    SceneObject* y = pool.Get();  // list empty: grows by the step
    // b was never returned, so the list held only a; y has to be a new copy.
    EXPECT_EQ(x, a);
    EXPECT_NE(y, a);
    EXPECT_NE(y, b);
}

TEST_F(ObjectPoolTest, ReturnToAFullListDestroysAndAnEmptyPoolThatCannotGrowGivesNone) {
    // A step of 0 means growing adds nothing, so Get gives null once the only copy is out.
    ZvObjectPool& pool = MakePool(1, false, 0);
    SceneObject* a = pool.Get();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool.Get(), nullptr);
    // This puts one copy in the list while a is still out, so a comes back as surplus to a list
    // already at its size of 1.
    pool.CreateMore(1, false);
    engine::Ref<SceneObject> ref(a);
    pool.Return(a);
    m_engine->Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(pool.m_list.size(), 1u);
}

TEST_F(ObjectPoolTest, CopiesDestroyedFromOutsideAreNeverHandedOut) {
    for (bool autoReturn : {true, false}) {
        ZvObjectPool& pool = MakePool(2, autoReturn, 1);
        SceneObject& victim = pool.transform().Child(0).sceneObject();
        engine::Destroy(victim);  // pending: already dead for the pool
        SceneObject* got = pool.Get();
        ASSERT_NE(got, nullptr);
        EXPECT_NE(got, &victim);
        // The frame completes the destruction, so the next Get meets a copy that is gone, not just
        // pending. In take mode the other copy is already out, and the pool must grow by its step
        // of 1.
        m_engine->Frame();
        SceneObject* next = pool.Get();
        ASSERT_NE(next, nullptr) << "autoReturn " << autoReturn;
        EXPECT_FALSE(next->IsDestroyPending());
    }
}

TEST_F(ObjectPoolTest, ResettingNeverDestroysACopyInUse) {
    for (bool autoReturn : {true, false}) {
        ZvObjectPool& pool = MakePool(3, autoReturn);
        SceneObject* busy = pool.Get();
        // Being active marks the copy as busy in auto-return mode; in take mode its absence from
        // the list does.
        busy->SetActive(true);
        engine::Ref<SceneObject> busyRef(busy);
        pool.ResetPool(0);
        m_engine->Frame();
        EXPECT_TRUE(busyRef) << "autoReturn " << autoReturn;
        EXPECT_EQ(pool.CopyCount(), 1);
        // The busy copy counts towards the 2, so the set-up adds just one.
        pool.m_count = 2;
        pool.SetUpPool(true);
        m_engine->Frame();
        EXPECT_TRUE(busyRef);
        EXPECT_EQ(pool.CopyCount(), 2);
        // The busy copy is not free, so Get gives the other one.
        EXPECT_NE(pool.Get(), busy);
    }
}

TEST_F(ObjectPoolTest, NoTemplateGivesNoneWithALogLine) {
    EXPECT_EQ(ZvObjectPool::CreatePool(nullptr, 3, nullptr, true), nullptr);
    // Adding the component directly skips CreatePool, which would refuse a null template, so Get
    // itself meets the missing template in both modes.
    auto& bare = engine::CreateObject("Bare").Add<ZvObjectPool>();
    bare.m_autoReturn = false;
    EXPECT_EQ(bare.Get(), nullptr);
    bare.m_autoReturn = true;
    EXPECT_EQ(bare.Get(), nullptr);
    EXPECT_TRUE(Logged("no template"));
}

TEST_F(ObjectPoolTest, CategoryPoolLooksUpByTemplateNameAndRebuildsSafely) {
    auto& cat = engine::CreateObject("Loot").Add<Zv::ZvCategoryPool>();
    // The null entry is passed over: three templates give two pools.
    cat.m_templates = {m_coin, m_gem, nullptr};
    cat.m_poolSettings = {.m_count = 2, .m_step = 1, .m_autoReturn = false, .m_visual = false};
    cat.CreatePools();
    ASSERT_EQ(cat.m_pools.size(), 2u);
    SceneObject* gem = cat.Get("Gem");
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->name(), "Gem-1");
    EXPECT_EQ(cat.Get("Ruby"), nullptr);
    EXPECT_TRUE(Logged("no pool for \"Ruby\""));

    engine::Ref<SceneObject> held(gem);
    // The rebuild happens while gem is out, and gem must still be accepted by the rebuilt pool
    // afterwards.
    cat.m_poolSettings.m_count = 1;
    cat.CreatePools();
    m_engine->Frame();
    EXPECT_TRUE(held) << "a copy in use survives the rebuild";
    cat.Return("Gem", gem);
    cat.SetUp(true);
    EXPECT_EQ(cat.m_pools.size(), 2u);
}

}  // namespace
