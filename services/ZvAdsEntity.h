#pragma once
// The ads facade's view of one ad network adapter, and the enumerations shared by both.
#include <functional>

class ZvAdsEntity {
public:
    enum class Ads { Invalid = -1, Gorv = 0, Strelads = 1, Tarnwell = 2, Oslerin = 3, Pyrrad = 4 };
    /// success, finished
    using OnVideoResult = std::function<void(bool, bool)>;

    virtual ~ZvAdsEntity() = default;
    Ads m_adsType = Ads::Invalid;

    virtual void RequestInterstitial() = 0;
    virtual bool RequestRewardBasedVideo() = 0;
    virtual bool ShowInterstitial(bool bRequestNew) = 0;
    virtual bool ShowRewardBasedVideo(bool bRequestNew) = 0;
    virtual bool IsInterstitialLoaded() = 0;
    virtual bool IsRewardedVideoLoaded() = 0;
    virtual void OnPauseChanged(bool isPaused) = 0;

    /// Adapters call it when an interstitial has closed: the facade's interval restarts.
    void OnInterstitialEnd();
};

enum class AD_POS { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
enum class AdStatus { Invalid = -1, Requesting = 0, Loaded = 1, FailedToLoad = 2, Opened = 3, Started = 4, Closed = 5, Shown = 6, LeavingApplication = 7 };
enum class VIDEO_AD_STATUS { INVALID = -1, WAITTING = 0, FAILED = 1, SUCCESS = 2 };

const char* AdStatusName(AdStatus status);
