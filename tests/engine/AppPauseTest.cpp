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

// A notification tells the listeners there were when it began; a listener that announces the
// opposite state from inside one gets its own round, and the first round then goes on.
TEST(ApplicationPause, ListenersAddedRemovedOrNotifyingMidwayKeepEachRoundWhole) {
    App::NotifyPause(false);
    std::vector<std::string> heard;
    int second = 0, added = 0;
    const int first = App::OnPause([&](bool p) {
        heard.push_back(std::string("first ") + (p ? "on" : "off"));
        if (p) App::RemovePauseListener(second);
    });
    second = App::OnPause([&](bool p) { heard.push_back(std::string("second ") + (p ? "on" : "off")); });
    const int third = App::OnPause([&](bool p) {
        heard.push_back(std::string("third ") + (p ? "on" : "off"));
        if (p && added == 0) {
            added = App::OnPause([&](bool q) { heard.push_back(std::string("added ") + (q ? "on" : "off")); });
            App::NotifyPause(false);
        }
    });
    App::NotifyPause(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"first on", "second on", "third on", "first off", "third off", "added off"}));
    EXPECT_FALSE(App::IsPaused());
    for (int id : {first, third, added}) App::RemovePauseListener(id);
}
