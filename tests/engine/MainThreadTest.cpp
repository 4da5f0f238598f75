#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/MainThread.h"

using namespace engine;

namespace {

struct MainThreadTest : ::testing::Test {
    std::vector<std::string> logged;
    void SetUp() override {
        MainThread::RunPosted();  // nothing left over from another test
        Log::SetSink([this](Log::Level, std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override { Log::SetSink({}); }
};

}  // namespace

// Captures that fit in a Work's room and ones that do not, move-only ones, and work that fails:
// each runs once, in the order posted, and a failure is logged without stopping the rest.
TEST_F(MainThreadTest, PostedWorkRunsOnceInOrderWhateverItCaptures) {
    std::vector<int> ran;
    std::array<char, MainThread::Work::kInlineBytes * 2> big{};
    big[big.size() - 1] = 7;
    auto owned = std::make_unique<int>(3);
    MainThread::Post([&ran] { ran.push_back(1); });
    MainThread::Post([&ran, big] { ran.push_back(big[big.size() - 1]); });
    MainThread::Post([] { throw std::runtime_error("broken"); });
    MainThread::Post([&ran, owned = std::move(owned)] { ran.push_back(*owned); });
    MainThread::RunPosted();
    MainThread::RunPosted();
    EXPECT_EQ(ran, (std::vector<int>{1, 7, 3}));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("broken"), std::string::npos);
}

// Work posted while the queue runs waits for the next frame, unless that work runs the queue
// itself; either way nothing is lost or run twice.
TEST_F(MainThreadTest, WorkPostedFromPostedWorkRunsOnceAndNotBeforeItsTurn) {
    std::vector<std::string> ran;
    MainThread::Post([&ran] {
        ran.push_back("a");
        MainThread::Post([&ran] { ran.push_back("later"); });
    });
    MainThread::Post([&ran] {
        ran.push_back("b");
        MainThread::Post([&ran] { ran.push_back("nested"); });
        MainThread::RunPosted();
        ran.push_back("b done");
    });
    MainThread::Post([&ran] { ran.push_back("c"); });
    MainThread::RunPosted();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "later", "nested", "b done", "c"}));
    MainThread::RunPosted();
    EXPECT_EQ(ran.size(), 6u);
}

TEST_F(MainThreadTest, WorkFromManyThreadsAllRunsAndReleasesWhatItHeld) {
    auto held = std::make_shared<int>(0);
    int total = 0;
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&total, held] {
                for (int i = 0; i < 100; ++i) MainThread::Post([&total, held] { total += 1; });
            });
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(held.use_count(), 401);
    MainThread::RunPosted();
    EXPECT_EQ(total, 400);
    EXPECT_EQ(held.use_count(), 1) << "run work keeps its captures";
}

TEST(MainThreadWork, MovedAndDroppedWorkReleasesItsCapturesOnce) {
    auto held = std::make_shared<int>(0);
    std::array<char, MainThread::Work::kInlineBytes * 2> big{};
    for (bool inlined : {true, false}) {
        MainThread::Work work = inlined ? MainThread::Work([held] {}) : MainThread::Work([held, big] {});
        MainThread::Work moved = std::move(work);
        EXPECT_FALSE(work);
        EXPECT_TRUE(moved);
        EXPECT_EQ(held.use_count(), 2) << inlined;
        work = std::move(moved);
        moved.Reset();
        EXPECT_EQ(held.use_count(), 2) << inlined;
        work.Reset();
        EXPECT_EQ(held.use_count(), 1) << inlined;
    }
}
