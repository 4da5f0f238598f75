#pragma once
// The game's single entry point for advertising: the bottom banner, paced interstitials and
// rewarded videos, served by the registered adapters, and the four cached ad settings.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ZvSingleton.h"
#include "services/ZvAdsEntity.h"

class ZvAdsHandler : public ZvSingleton<ZvAdsHandler> {
public:
    static inline int INTERSITIAL_COUNT = 60;
    static inline int Zv_NO_ADS = 0;
    static inline ZvAdsEntity::Ads SHOW_I_TYPE = ZvAdsEntity::Ads::Gorv;
    static inline ZvAdsEntity::Ads SHOW_RV_TYPE = ZvAdsEntity::Ads::Strelads;
    static inline bool TestAd = true;
    static constexpr const char* CirrAdsCfg_I_COUNT = "ads_i_time";
    static constexpr const char* CirrAdsCfg_SHOW_I = "ads_i";
    static constexpr const char* CirrAdsCfg_SHOW_RV = "ads_rv";
    static constexpr const char* CirrAdsCfg_NO_ADS = "ads_no_ads";

    bool ShowTestUI = false;
    bool NoBanner = false;
    bool NoVideo = false;
    bool NoInterstitial = false;
    bool IgnoreInterstitial = false;
    int m_ignoreInterstitial = INTERSITIAL_COUNT;
    bool m_showingVideoAdd = false;
    bool m_showVideoAddFinished = false;
    VIDEO_AD_STATUS m_videoResult = VIDEO_AD_STATUS::INVALID;
    std::vector<ZvAdsEntity*> m_adsList;  // registered adapters; each adapter is a single instance of its own

    void InitAd();
    void ShowBanner();
    void HideBanner();
    void RequestInterstitial();
    /// True only when an adapter really showed one; only then does the interval restart.
    bool ShowInterstitial(bool bRequestNew, bool mustShow);
    bool ShouldShowInsterstitial();
    void ResetICount(int extraDelay);
    bool IsInterstitialLoaded();
    ZvAdsEntity* GetIAvailable();
    ZvAdsEntity* GetAds(ZvAdsEntity::Ads adsType);
    void RequestRewaredVideo();
    bool IsRewardBasedVideoLoaded();
    /// True when an adapter started showing a rewarded video (and its outcome is tracked).
    bool ShowRewardBasedVideo(bool bRequestNew);
    ZvAdsEntity* GetRVAvailable();
    bool IsRewaredVideoShown() const { return m_videoResult == VIDEO_AD_STATUS::SUCCESS; }
    bool IsRewaredVideoShowing() const { return m_videoResult == VIDEO_AD_STATUS::WAITTING; }
    bool IsRewaredVideoFinished() const { return m_showingVideoAdd && m_showVideoAddFinished; }
    void ResetRewardedVideoFlags();
    void OnZvVideoResult(bool success, bool finished);
    ZvAdsEntity::Ads GetIShowType() const { return SHOW_I_TYPE; }
    /// Height in screen pixels of the banner on screen (0 when hidden), so pages can keep clear of it.
    int VisibleBannerHeight() const;

    static void UpdateAdsCfg();
    static int GetICount() { return INTERSITIAL_COUNT; }
    static int GetIShow() { return static_cast<int>(SHOW_I_TYPE); }
    static int GetRewardedVideoShow() { return static_cast<int>(SHOW_RV_TYPE); }
    static void SetICount(int v);
    static void SetIShow(int v);
    static void SetRewardedVideoShow(int v);
    static void SetNoAds(int v);
    static int GetNoAds();
    static void OnVennorNoAdsActived();

    /// Set once by the content that draws the house creatives: gives the facade's object (kept
    /// across scenes) the view that draws them.
    static inline std::function<void(engine::SceneObject&)> attachCreativeView;

    struct ShowCall {
        int second;
        bool shown;
    };
    static constexpr size_t kShowCallRoom = 64;  // a long session's worth, made before the first round ends
    std::vector<ShowCall> m_showCalls;  // every ShowInterstitial call, for the report
    int m_interstitialsShown = 0;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    int m_pauseListener = -1;
};
