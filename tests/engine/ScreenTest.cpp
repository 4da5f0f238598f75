// Screen-size listeners: told once per change, and safe to add or remove from inside a call.
#include "engine/Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace {

TEST(Screen, ListenersHearEachChangeOnceAndMayComeAndGoWhileBeingTold) {
    engine::EngineConfig config;
    auto backend = std::make_unique<engine::HeadlessBackend>(640, 480);
    engine::HeadlessBackend& screen = *backend;
    config.backend = std::move(backend);
    engine::Engine e(std::move(config));
    EXPECT_EQ(engine::Screen::Width(), 640);
    EXPECT_EQ(engine::Screen::Height(), 480);

    std::vector<int> heard;
    int second = 0, late = 0;
    const int first = engine::Screen::AddResizeListener([&](int w, int) {
        heard.push_back(w);
        // The first call drops the second listener and adds one more: the second is not told,
        // the newcomer only from the next change on.
        if (second) engine::Screen::RemoveResizeListener(second), second = 0;
        if (!late) late = engine::Screen::AddResizeListener([&](int w2, int) { heard.push_back(-w2); });
    });
    second = engine::Screen::AddResizeListener([&](int w, int) { heard.push_back(w * 100); });

    screen.SetScreenSize(800, 600);
    EXPECT_EQ(heard, std::vector<int>({800}));
    screen.SetScreenSize(800, 600);
    EXPECT_EQ(heard.size(), 1u) << "no change, no call";
    screen.SetScreenSize(1024, 768);
    EXPECT_EQ(heard, std::vector<int>({800, 1024, -1024}));
    EXPECT_EQ(engine::Screen::Width(), 1024);

    engine::Screen::RemoveResizeListener(first);
    engine::Screen::RemoveResizeListener(late);
    screen.SetScreenSize(320, 200);
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
