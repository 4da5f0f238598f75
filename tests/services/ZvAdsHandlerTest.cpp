/*
 * Checks the ads facade against the house ad network: when an interstitial may be shown and what
 * the rewarded-video flags say afterwards. The network raises its events on a worker thread and
 * they take effect in an engine frame, so the tests call Settle() before reading a result that
 * depends on them.
 */
#include "services/ZvAdsHandler.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/platform/HouseAdNetwork.h"
#include "services/ZvGorvAdsHandler.h"

namespace {

class AdsFacade : public ::testing::Test {
protected:
    void SetUp() override {
        // Interval and stored value are reset before the handler is asked for, so no test inherits
        // another's pacing.
        ZvAdsHandler::INTERSITIAL_COUNT = 60;
        engine::Preferences::Delete(ZvAdsHandler::CirrAdsCfg_I_COUNT);
        ads = ZvAdsHandler::Instance();
        ASSERT_NE(ads, nullptr);
        Settle();
    }
    // Frames until the network's worker has raised its events and the main thread took them.
    void Settle(int frames = 2) {
        for (int i = 0; i < frames; ++i) {
            engine::ads::WaitForEvents();
            engine.Frame();
        }
    }
    void RunToSecond(double second) {
        while (engine::Time::GameSeconds() < second) engine.Frame();
        Settle(1);
    }
    engine::Engine engine;
    ZvAdsHandler* ads = nullptr;
};

// Pacing counts whole seconds from a start of 5: at 65 the difference is 60, which is not more
// than 60, and at 66 it is 61. A successful show moves the start to 66 + 5 = 71.
TEST_F(AdsFacade, GateOpensOnlyAfterTheIntervalStrictlyPassed) {
    ASSERT_TRUE(ads->IsInterstitialLoaded());
    EXPECT_EQ(ads->m_ignoreInterstitial, 5);
    RunToSecond(65.2);
    EXPECT_FALSE(ads->ShowInterstitial(true, false));
    RunToSecond(66.2);
    EXPECT_TRUE(ads->ShowInterstitial(true, false));
    EXPECT_EQ(ads->m_interstitialsShown, 1);
    EXPECT_EQ(ads->m_ignoreInterstitial, 66 + 5);
}

TEST_F(AdsFacade, MustShowBypassesTheGateAndIgnoreSwallowsOneCall) {
    ads->IgnoreInterstitial = true;
    EXPECT_FALSE(ads->ShowInterstitial(true, true));
    EXPECT_FALSE(ads->IgnoreInterstitial);
    EXPECT_TRUE(ads->ShowInterstitial(true, true));
}

TEST_F(AdsFacade, FailedShowNeitherAnswersTrueNorRestartsPacing) {
    // A creative already on screen: the adapter cannot show a second one.
    ASSERT_TRUE(ads->ShowInterstitial(true, true));
    const int pacing = ads->m_ignoreInterstitial;
    Settle();
    RunToSecond(2);
    // The must-show argument rules out the gate as the reason for this refusal.
    EXPECT_FALSE(ads->ShowInterstitial(false, true));
    EXPECT_EQ(ads->m_ignoreInterstitial, pacing);
}

TEST_F(AdsFacade, RewardedVideoWatchedAndClosedEarly) {
    ASSERT_TRUE(ads->IsRewardBasedVideoLoaded());
    ASSERT_TRUE(ads->ShowRewardBasedVideo(false));
    EXPECT_TRUE(ads->IsRewaredVideoShowing());
    engine::ads::CloseCreative();
    Settle();
    // Finished means the video ended in either way; only one watched to its end also counts as
    // shown.
    EXPECT_TRUE(ads->IsRewaredVideoFinished());
    EXPECT_FALSE(ads->IsRewaredVideoShown());
    ads->ResetRewardedVideoFlags();
    ads->RequestRewaredVideo();
    Settle();
    ASSERT_TRUE(ads->ShowRewardBasedVideo(false));
    RunToSecond(engine::Time::GameSeconds() + 16);
    Settle();
    EXPECT_TRUE(ads->IsRewaredVideoFinished());
    EXPECT_TRUE(ads->IsRewaredVideoShown());
}

TEST_F(AdsFacade, PendingRewardedLoadIsNotIssuedTwice) {
    auto& adapter = ZvGorvAdsHandler::Instance();
    ads->ResetRewardedVideoFlags();
    ASSERT_TRUE(ads->ShowRewardBasedVideo(false));
    engine::ads::CloseCreative();
    Settle();
    EXPECT_TRUE(adapter.RequestRewardBasedVideo());
    EXPECT_EQ(adapter.m_videoStatus, AdStatus::Requesting);
    // No frame has run since the first request, so its answer is not taken yet and the pending
    // status blocks a second load.
    EXPECT_FALSE(adapter.RequestRewardBasedVideo());
}

}  // namespace
