/*
 * Exercises an object pool inside a headless engine: how it fills, which instance it hands out,
 * and what it does when all are busy, one has been destroyed or the template is unknown. Make sets
 * up a pool and runs one frame, after which the tests switch instances on and off through At and
 * compare what GetPooledObject returns. An instance counts as free while it is inactive, so
 * SetActive is all it takes to borrow or return one.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/ObjectPoolScript.h"
#include "tests/support/LogCapture.h"

namespace {

struct Pool : ::testing::Test {
    engine::Engine engine;
    ObjectPoolScript* pool = nullptr;

    // The fields must be set before the frame runs, because the pool fills itself from them during
    // that frame. A second call adds another pool to the same engine and points pool at the new
    // one.
    void Make(int amount, bool grow, const char* templateName = "Test/Plum") {
        engine::Templates::Register("Test/Plum", [](engine::SceneObject&) {});
        pool = &engine::CreateObject("PlumPool").Add<ObjectPoolScript>();
        pool->pooledObject = engine::Templates::Find(templateName);
        pool->pooledAmount = amount;
        pool->willGrow = grow;
        engine.Frame();
    }
    engine::SceneObject& At(size_t i) { return *pool->pooledObjects.at(i); }
};

}  // namespace

TEST_F(Pool, FirstFrameMakesInactiveInstancesAndHandsOutTheFirstFreeOne) {
    Make(3, false);
    ASSERT_EQ(pool->pooledObjects.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(At(i).IsActive());
    EXPECT_EQ(pool->GetPooledObject(), &At(0));
    At(0).SetActive(true);
    EXPECT_EQ(pool->GetPooledObject(), &At(1));
    At(0).SetActive(false);  // back in the pool
    EXPECT_EQ(pool->GetPooledObject(), &At(0));
}

TEST_F(Pool, AllBusyGrowsByOneOrGivesNothing) {
    for (bool grow : {true, false}) {
        SCOPED_TRACE(grow ? "grows" : "fixed");
        Make(2, grow);
        At(0).SetActive(true);
        At(1).SetActive(true);
        engine::SceneObject* extra = pool->GetPooledObject();
        if (grow) {
            ASSERT_NE(extra, nullptr);
            EXPECT_FALSE(extra->IsActive());
            ASSERT_EQ(pool->pooledObjects.size(), 3u);
            EXPECT_EQ(&At(2), extra);
        } else {
            EXPECT_EQ(extra, nullptr);
            EXPECT_EQ(pool->pooledObjects.size(), 2u);
        }
    }
}

TEST_F(Pool, ADestroyedSlotIsReplacedBeforeALaterFreeInstance) {
    for (bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "destroyed" : "being destroyed this frame");
        Make(3, false);
        // With slot 1 busy, this is the one free instance left, so getting it back would mean slot
        // 0 was skipped.
        engine::SceneObject& later = At(2);
        At(1).SetActive(true);
        engine::Destroy(At(0));
        // Without this frame the object in slot 0 still exists and is only marked for destruction.
        if (freed) engine.Frame();
        engine::SceneObject* fresh = pool->GetPooledObject();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, &later);
        EXPECT_EQ(pool->pooledObjects.size(), 3u);
        EXPECT_EQ(pool->pooledObjects[0].Get(), fresh);
        EXPECT_FALSE(fresh->IsActive());
        EXPECT_FALSE(fresh->IsDestroyPending());
        EXPECT_EQ(fresh->name(), "Test/Plum");
        engine.Frame();
        EXPECT_EQ(pool->GetPooledObject(), fresh) << "the replacement survives the end of the frame";
    }
}

TEST_F(Pool, MissingTemplateLeavesThePoolEmptyWithALogLine) {
    // Capturing has to start before Make, since the warning is logged during its frame.
    testsupport::LogCapture warnings(engine::Log::Level::Warning);
    Make(5, true, "Test/NoSuchFruit");
    EXPECT_TRUE(pool->pooledObjects.empty());
    EXPECT_EQ(pool->GetPooledObject(), nullptr);
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("PlumPool"), std::string::npos);
}
