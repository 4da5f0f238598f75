/*
 * Checks that pause listeners hear each change of state once, that one may remove itself while
 * being called, and that one which throws does not stop later notifications.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/desktop/ApplicationPause.h"

using namespace engine;

TEST(ApplicationPause, ListenersHearEachChangeOnceAndMayRemoveThemselves) {
    std::vector<int> heard;
    int selfRemoving = 0;
    const int a = Application::AddPauseListener([&](bool p) { heard.push_back(p ? 1 : 0); });
    selfRemoving = Application::AddPauseListener([&](bool) {
        heard.push_back(9);
        Application::RemovePauseListener(selfRemoving);
    });
    Application::AddPauseListener([](bool) { throw std::runtime_error("a listener that fails"); });

    Application::NotifyPause(true);
    Application::NotifyPause(true);  // no change: nothing is said
    EXPECT_TRUE(Application::IsPaused());
    Application::NotifyPause(false);
    Application::RemovePauseListener(a);
    Application::NotifyPause(true);
    Application::NotifyPause(false);
    // The first pause gives 1 and 9, the resume 0; afterwards both recording listeners are gone.
    EXPECT_EQ(heard, (std::vector<int>{1, 9, 0}));
}
