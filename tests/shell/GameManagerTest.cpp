// The rewarded-video handshake between the game manager and the ads facade on the house network.
#include <gtest/gtest.h>

#include <typeinfo>

#include "ShellWorld.h"
#include "content/Content.h"
#include "engine/platform/HouseAdNetwork.h"
#include "services/ZvAdsHandler.h"
#include "shell/FadeOutScreen.h"
#include "shell/KrGameManager.h"
#include "shell/ScreenFaderSingleton.h"
#include "shell/UIHome.h"
#include "ui/UIHandler.h"
#include "ui/UITextPopupMenu.h"

using namespace shelltest;

namespace {

// Drives a real manager and the ads facade through ask, creative and outcome. The result list is
// static, so SetUp empties it and the indexes in Outcome() start at this test's first ask.
class GameManager : public ::testing::Test {
protected:
    void SetUp() override {
        ZvAdsHandler::INTERSITIAL_COUNT = 60;
        ZvGameManager::Results().clear();
        ads = ZvAdsHandler::Instance();
        ASSERT_NE(ads, nullptr);
        manager = &engine::CreateObject("KrGameManager").Add<KrGameManager>();
        Settle();
    }
    void Settle(int frames = 2) {
        for (int i = 0; i < frames; ++i) {
            engine::ads::WaitForEvents();
            engine.Frame();
        }
    }
    // Settles after each single frame, so the worker's events are taken in step with game time.
    void RunFor(double seconds) {
        const double end = engine::Time::GameSeconds() + seconds;
        while (engine::Time::GameSeconds() < end) Settle(1);
    }
    // 1 is a watched video, 2 one closed early, -1 an ask that started none. at() throws when
    // there is no such result, which fails the test instead of reading past the end.
    int Outcome(std::size_t i) const { return ZvGameManager::Results().at(i).outcome; }

    // Declared before the engine, so it is built first and destroyed after it.
    ProcessState state;
    engine::Engine engine;
    ZvAdsHandler* ads = nullptr;
    KrGameManager* manager = nullptr;
};

TEST_F(GameManager, WatchedVideoRewardsOnceAndAsksForTheNext) {
    ASSERT_TRUE(ads->IsRewardBasedVideoLoaded());
    EXPECT_TRUE(manager->ShowVideoAds(static_cast<int>(KrGameManager::VIDEO_PLACE::REVIVE), 0));
    EXPECT_TRUE(manager->IsShowingAds());
    EXPECT_EQ(manager->m_videoAdsPosition, 0);
    RunFor(16);  // the creative runs its 15 s, rewards and closes
    EXPECT_FALSE(manager->IsShowingAds());
    EXPECT_EQ(manager->m_videoAdsPosition, -1);
    ASSERT_EQ(ZvGameManager::Results().size(), 1u);
    EXPECT_EQ(Outcome(0), 1);
    // The flag has been reset by the time the outcome is in, so the next video starts out
    // unfinished.
    EXPECT_FALSE(ads->IsRewaredVideoFinished());
    Settle();
    EXPECT_TRUE(ads->IsRewardBasedVideoLoaded());  // the next one was requested
}

TEST_F(GameManager, VideoClosedEarlyIsNoReward) {
    ASSERT_TRUE(manager->ShowVideoAds(1, 7));
    RunFor(1);
    ASSERT_TRUE(engine::ads::CloseCreative());
    Settle(3);
    EXPECT_FALSE(manager->IsShowingAds());
    EXPECT_EQ(Outcome(0), 2);
}

TEST_F(GameManager, ASecondAskWhileWaitingIsRefused) {
    ASSERT_TRUE(manager->ShowVideoAds(0, 1));
    EXPECT_FALSE(manager->ShowVideoAds(3, 2));
    // The first place keeps its video and its outcome.
    EXPECT_EQ(manager->m_videoAdsPosition, 0);
    EXPECT_EQ(manager->m_videoAdsExtraData, 1);
    engine::ads::CloseCreative();
    Settle(3);
    EXPECT_EQ(Outcome(0), 2);
    // The refusal came before the first video closed, yet it stands second: index 0 stays with the
    // first ask.
    EXPECT_EQ(Outcome(1), -1);
}

// An adapter that has a video loaded but fails to start it.
struct StuckAdapter final : ZvAdsEntity {
    void RequestInterstitial() override {}
    bool RequestRewardBasedVideo() override { return false; }
    bool ShowInterstitial(bool) override { return false; }
    bool ShowRewardBasedVideo(bool) override { return false; }
    bool IsInterstitialLoaded() override { return false; }
    // True here and false from ShowRewardBasedVideo let the manager find a video and then fail at
    // the start itself.
    bool IsRewardedVideoLoaded() override { return true; }
    void OnPauseChanged(bool) override {}
};

TEST_F(GameManager, NoVideoOrAShowThatDidNotStartLeavesNothingWaiting) {
    StuckAdapter stuck;
    // This copy is put back below before stuck goes out of scope; the facade would otherwise keep
    // a pointer to a destroyed object.
    const auto adapters = ads->m_adsList;
    ads->m_adsList = {&stuck};
    ASSERT_TRUE(ads->IsRewardBasedVideoLoaded());
    EXPECT_FALSE(manager->ShowVideoAds(2, 5));
    EXPECT_FALSE(manager->IsShowingAds());
    EXPECT_EQ(manager->m_videoAdsPosition, -1);
    EXPECT_EQ(manager->m_videoAdsExtraData, -1);
    ads->m_adsList = adapters;
    // With the real adapters back, this flag alone makes the ask fail, and it too ends in -1.
    ads->NoVideo = true;
    EXPECT_FALSE(manager->ShowVideoAds(2, 5));
    EXPECT_FALSE(manager->IsShowingAds());
    EXPECT_EQ(Outcome(0), -1);
    EXPECT_EQ(Outcome(1), -1);
}

TEST(GameManagerInMenu, NoVideoShowsTheNoticeOnTheMenu) {
    ProcessState state;
    engine::Engine engine;
    content::RegisterContent();
    engine::Scenes::LoadScene(0);
    // No fixture creates a manager here, so loading the content's first scene has to bring it. The
    // ask waits until the fade has cleared and the home page is current, for at most 8 s.
    ASSERT_TRUE(RunUntil(engine, [] {
        const UIHandler* pages = UIHandler::I().Get();
        return FadeOutScreen::Instance() && FadeOutScreen::Instance()->IsFinished(-1) && pages &&
               pages->IsCurrMenu(typeid(UIHome)) && KrGameManager::I;
    }, 8.0));
    ZvAdsHandler::Instance()->NoVideo = true;
    UITextPopupMenu& popup = *UITextPopupMenu::instance;
    // With the menu up, a refused ask is also announced to the player in the popup.
    EXPECT_FALSE(KrGameManager::I->ShowVideoAds(0, 0));
    EXPECT_TRUE(popup.IsEnabled());
    EXPECT_EQ(popup.m_popupText->GetText(), "ADS NOT AVAILABLE!");
}

}  // namespace
