#pragma once
// The one ad network adapter: a banner, three interstitial slots and the shared rewarded video on
// the platform's ad network. Network events arrive on a worker thread; each is posted to the main
// thread before it changes a status or reaches the facade.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AdNetwork.h"
#include "services/ZvAdsEntity.h"

class RkInterstitialAd {
public:
    explicit RkInterstitialAd(std::string adUnitId);
    ~RkInterstitialAd();
    void RequestNewAd();
    bool ShowInterstitial(bool bRequestNew);
    bool IsInterstitialLoaded() const;

    engine::ads::AdId m_interstitial = 0;
    AdStatus m_interstitialStatus = AdStatus::Invalid;
    std::string m_adUnitID;
    std::vector<std::string> m_events;  // event names in arrival order, for the report
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

private:
    void OnEvent(const engine::ads::AdEventInfo& info);
};

class ZvGorvAdsHandler : public ZvAdsEntity {
public:
    /// Created on first use, kept for the run (ResetForTests drops it).
    static ZvGorvAdsHandler& Instance();
    static void ResetForTests();
    ~ZvGorvAdsHandler() override;

    OnVideoResult m_OnVideoResult;
    engine::ads::AdId bannerView = 0;
    std::array<std::unique_ptr<RkInterstitialAd>, 3> m_interstitials;
    engine::ads::AdId rewardBasedVideo = 0;
    AdStatus m_videoStatus = AdStatus::Invalid;
    AdStatus m_bannerStatus = AdStatus::Invalid;
    bool m_noBanner = false;
    bool m_noVideoAds = false;
    bool m_bannerWanted = false;        // ShowBanner was asked for; a late load shows it
    double m_lastBannerRequest = -1e9;  // real seconds
    std::vector<std::string> m_videoEvents;

    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    bool BannerVisible() const;

    void RequestInterstitial() override;
    bool RequestRewardBasedVideo() override;
    bool ShowInterstitial(bool bRequestNew) override;
    bool ShowRewardBasedVideo(bool bRequestNew) override;
    bool IsInterstitialLoaded() override;
    bool IsRewardedVideoLoaded() override;
    void OnPauseChanged(bool isPaused) override;

    static bool ShouldGetNewAd(AdStatus nStatus);

private:
    ZvGorvAdsHandler();
    void OnBannerEvent(const engine::ads::AdEventInfo& info);
    void OnVideoEvent(const engine::ads::AdEventInfo& info);
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
