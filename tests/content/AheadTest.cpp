// Content made ahead on worker threads: the hand-over between a worker and the main thread, and
// that what the workers make is what the main thread would have made itself.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "content/Ahead.h"
#include "content/Content.h"
#include "content/EngineAssets.h"
#include "content/procedural/FruitMeshes.h"
#include "content/procedural/MeshCut.h"
#include "content/procedural/Props.h"
#include "content/templates/GameplayTemplates.h"
#include "engine/Engine.h"
#include "engine/Templates.h"
#include "engine/render/Renderers.h"
#include "engine/physics/Physics.h"
#include "game/DestroyFruit.h"
#include "tests/shell/ShellWorld.h"

namespace {

TEST(Ahead, TakeWithoutAWorkerMakesOnTheCallingThread) {
    std::atomic<int> made{0};
    std::thread::id maker;
    content::Ahead<int> value([&] {
        ++made;
        maker = std::this_thread::get_id();
        return 7;
    });
    EXPECT_FALSE(value.Ready());
    EXPECT_EQ(value.Take(), 7);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(maker, std::this_thread::get_id());
    // Taken once: a worker arriving late makes nothing more.
    value.Make();
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(value.Ready());
}

TEST(Ahead, TakeWaitsForTheWorkerInsteadOfMakingASecondCopy) {
    std::atomic<int> made{0};
    std::latch started(1), release(1);
    content::Ahead<int> value([&] {
        ++made;
        started.count_down();
        release.wait();
        return 42;
    });
    std::thread worker([&] { value.Make(); });
    started.wait();
    std::atomic<bool> taken{false};
    int got = 0;
    std::thread taker([&] {
        got = value.Take();
        taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken) << "Take returned before the worker finished";
    release.count_down();
    worker.join();
    taker.join();
    EXPECT_EQ(got, 42);
    EXPECT_EQ(made, 1);
}

TEST(Ahead, AFinishedValueIsReadyAndTakenWithoutMakingAgain) {
    std::atomic<int> made{0};
    content::Ahead<std::vector<int>> value([&] {
        ++made;
        return std::vector<int>{1, 2, 3};
    });
    std::thread([&] { value.Make(); }).join();
    EXPECT_TRUE(value.Ready());
    EXPECT_EQ(value.Take(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(made, 1);
}

// The meshes a fruit template shows after its kind was made on a worker are those the generators
// give, scaled and centred as the renderer has always had them, and the collider radius is the
// same to the bit: the state hash of a replay depends on it.
TEST(MadeAhead, ThrownKindsMadeOnAWorkerMatchTheGeneratorsOutput) {
    engine::Engine engine;
    content::RegisterContent();
    std::thread([] { content::PregenerateThrownAssets(); }).join();
    while (content::TakeThrownMadeAhead()) {
    }
    using content::procedural::FruitKind;
    for (const FruitKind kind : {FruitKind::Apple, FruitKind::Watermelon, FruitKind::Kiwi}) {
        SCOPED_TRACE(content::FruitTemplateName(kind));
        const content::procedural::MeshData whole = content::procedural::MakeFruitMesh(kind);
        const engine::MeshPtr expected = content::ToMesh(whole, "expected", content::kFruitRadius);
        engine::SceneObject& fruit = engine::Instantiate(*engine::Templates::Find(content::FruitTemplateName(kind)));
        const engine::MeshRenderer* look = fruit.Get<engine::MeshRenderer>();
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->mesh->positions, expected->positions);
        EXPECT_EQ(look->mesh->normals, expected->normals);
        EXPECT_EQ(look->mesh->indices, expected->indices);
        engine::Vector3 centre, extents;
        expected->Bounds(centre, extents);
        EXPECT_EQ(content::FruitColliderRadius(kind), 0.5f * (extents.x + extents.y));

        // A piece: each half centred on its own centre, placed there in the whole.
        const auto sets = content::procedural::MakePieceSets(whole, content::procedural::GetFruitLook(kind).cap);
        engine::SceneObject& pieces = engine::Instantiate(*engine::Templates::Find(content::FruitPiecesTemplateName(kind, 1)));
        ASSERT_GE(pieces.transform().ChildCount(), 2u);
        for (size_t h = 0; h < 2; ++h) {
            const engine::SceneObject& half = pieces.transform().Child(h).sceneObject();
            const engine::MeshPtr expectedHalf =
                content::ToMesh(sets[1].halves[h], "half", content::kFruitRadius, sets[1].centres[h]);
            EXPECT_EQ(half.Get<engine::MeshRenderer>()->mesh->positions, expectedHalf->positions);
            EXPECT_EQ(half.transform().LocalPosition(), sets[1].centres[h] * content::kFruitRadius);
        }
    }
}

// The launch path with the workers on: the logo starts them, the menu that follows shows fruit
// built from what they made, and the process may end while they are still on the rounds' content.
TEST(MadeAhead, TheMenuAfterTheLogoShowsFruitMadeOnTheWorkers) {
    shelltest::ProcessState state;
    content::SetMakingAhead(true);
    engine::Engine engine;
    content::RegisterContent();
    engine::Scenes::LoadScene(0);
    ASSERT_TRUE(shelltest::RunUntil(engine, [] { return shelltest::ActiveScene() == "MainMenuScene"; }, 8.0));
    int menuFruit = 0;
    for (const DestroyFruit* fruit : engine::FindAll<DestroyFruit>()) {
        const engine::MeshRenderer* look = fruit->Get<engine::MeshRenderer>();
        ASSERT_NE(look, nullptr);
        EXPECT_FALSE(look->mesh->indices.empty());
        ++menuFruit;
    }
    EXPECT_EQ(menuFruit, 3);
    content::SetMakingAhead(false);
}

}  // namespace
