#include <gtest/gtest.h>

#include <vector>

#include "engine/AppPause.h"

using namespace engine;

TEST(ApplicationPause, ListenersHearEachChangeOnceAndMayRemoveThemselves) {
    std::vector<int> heard;
    int selfRemoving = 0;
    const int a = App::OnPause([&](bool p) { heard.push_back(p ? 1 : 0); });
    selfRemoving = App::OnPause([&](bool) {
        heard.push_back(9);
        App::RemovePauseListener(selfRemoving);
    });
    App::OnPause([](bool) { throw std::runtime_error("a listener that fails"); });

    App::NotifyPause(true);
    App::NotifyPause(true);  // no change: nothing is said
    EXPECT_TRUE(App::IsPaused());
    App::NotifyPause(false);
    App::RemovePauseListener(a);
    App::NotifyPause(true);
    App::NotifyPause(false);
    EXPECT_EQ(heard, (std::vector<int>{1, 9, 0}));
}
