/*
 * Connects the game to the ad network: three interstitial slots, a rewarded video and a banner,
 * each with its own status. Requests move a status to Requesting, and the network's events, passed
 * to the main thread by OnMainThread, move it on from there. ShouldGetNewAd reads that status to
 * decide whether another load may start, which keeps pending, ready and showing ads from being
 * replaced. The adapter is made on the first call of Instance and owns the slots and the ad
 * handles.
 */
#include "services/ZvGorvAdsHandler.h"

#include "core/BuildSettings.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Time.h"

namespace Info::Advoro {
// Per-build ids of the ad network, from the build settings; an empty unit switches it off.
const Zv::BuildSettings& Ids() { return Zv::BuildSettings::Get(); }
}  // namespace Info::Advoro

namespace {

constexpr double kBannerRetrySeconds = 60;

// Held by pointer so that ResetForTests can destroy the adapter and the next Instance call builds
// a new one.
std::unique_ptr<ZvGorvAdsHandler>& TheAdapter() {
    static std::unique_ptr<ZvGorvAdsHandler> adapter;
    return adapter;
}

const char* EventName(engine::ads::AdEvent e) {
    using engine::ads::AdEvent;
    switch (e) {
        case AdEvent::Loaded: return "loaded";
        case AdEvent::FailedToLoad: return "failed";
        case AdEvent::Opening: return "opening";
        case AdEvent::Started: return "started";
        case AdEvent::Rewarded: return "rewarded";
        case AdEvent::Closed: return "closed";
        case AdEvent::LeavingApplication: return "leaving";
    }
    return "?";
}

// The network's listener runs on its worker thread: it only hands the event to the main thread,
// where `handle` runs unless its owner has gone.
engine::ads::AdListener OnMainThread(std::weak_ptr<bool> alive, std::function<void(const engine::ads::AdEventInfo&)> handle) {
    return [alive, handle](const engine::ads::AdEventInfo& info) {
        // A copy of its own (not a const one), so the posted work moves and fits in its slot.
        engine::MainThread::Post([alive, handle, info = engine::ads::AdEventInfo(info)] {
            // Tested when the work runs, not when it is posted, because the owner may be destroyed
            // in between and `handle` holds a bare pointer to it.
            if (alive.lock()) handle(info);
        });
    };
}

}  // namespace

const char* AdStatusName(AdStatus status) {
    switch (status) {
        case AdStatus::Invalid: return "Invalid";
        case AdStatus::Requesting: return "Requesting";
        case AdStatus::Loaded: return "Loaded";
        case AdStatus::FailedToLoad: return "FailedToLoad";
        case AdStatus::Opened: return "Opened";
        case AdStatus::Started: return "Started";
        case AdStatus::Closed: return "Closed";
        case AdStatus::Shown: return "Shown";
        case AdStatus::LeavingApplication: return "LeavingApplication";
    }
    return "?";
}

// ---- interstitial slot ----------------------------------------------------------------------

// Event lists keep room for a long session's events, so a round's end adds them without allocating.
constexpr size_t kEventRoom = 64;

RkInterstitialAd::RkInterstitialAd(std::string adUnitId) : m_adUnitID(std::move(adUnitId)) { m_events.reserve(kEventRoom); }

RkInterstitialAd::~RkInterstitialAd() {
    if (m_interstitial) engine::ads::Network().Destroy(m_interstitial);
}

// Safe to call at any time in the sense that it does nothing for an empty unit, for an ad that is
// ready, or while the status says one is loading or on screen. Otherwise the old ad is destroyed
// and a new one takes its place.
void RkInterstitialAd::RequestNewAd() {
    if (m_adUnitID.empty()) return;
    if (IsInterstitialLoaded()) return;
    if (!ZvGorvAdsHandler::ShouldGetNewAd(m_interstitialStatus)) return;
    auto& network = engine::ads::Network();
    if (m_interstitial) network.Destroy(m_interstitial);
    m_interstitial = network.Create(engine::ads::AdKind::Interstitial, m_adUnitID,
                                    OnMainThread(m_alive, [this](const engine::ads::AdEventInfo& i) { OnEvent(i); }));
    network.Load(m_interstitial);
    // Blocks further requests until an event reports how this load ended.
    m_interstitialStatus = AdStatus::Requesting;
}

// Returns true only when an ad was handed to the network to show. A request made here merely
// starts a load, so the call still returns false and the caller must try again later.
bool RkInterstitialAd::ShowInterstitial(bool bRequestNew) {
    if (!m_interstitial) return false;
    if (IsInterstitialLoaded()) {
        engine::ads::Network().Show(m_interstitial);
        return true;
    }
    if (bRequestNew && ZvGorvAdsHandler::ShouldGetNewAd(m_interstitialStatus)) RequestNewAd();
    engine::Log::Info("Interstitial is not ready yet");
    return false;
}

bool RkInterstitialAd::IsInterstitialLoaded() const {
    return m_interstitial && engine::ads::Network().IsLoaded(m_interstitial);
}

void RkInterstitialAd::OnEvent(const engine::ads::AdEventInfo& info) {
    using engine::ads::AdEvent;
    // Each event is noted by name, but those without a case below, Started and Rewarded, leave the
    // status alone.
    m_events.push_back(EventName(info.event));
    switch (info.event) {
        case AdEvent::Loaded:
            engine::Log::Info("HandleInterstitialLoaded event received");
            m_interstitialStatus = AdStatus::Loaded;
            break;
        case AdEvent::FailedToLoad:
            engine::Log::Info("HandleInterstitialFailedToLoad event received with message: " + info.message);
            m_interstitialStatus = AdStatus::FailedToLoad;
            break;
        case AdEvent::Opening:
            engine::Log::Info("HandleInterstitialOpened event received");
            m_interstitialStatus = AdStatus::Opened;
            break;
        case AdEvent::Closed:
            engine::Log::Info("HandleInterstitialClosed event received");
            m_interstitialStatus = AdStatus::Closed;
            // The status is already Closed here, so a request made in answer to the end of the ad
            // would pass ShouldGetNewAd.
            ZvGorvAdsHandler::Instance().OnInterstitialEnd();
            break;
        case AdEvent::LeavingApplication:
            engine::Log::Info("HandleInterstitialLeftApplication event received");
            m_interstitialStatus = AdStatus::LeavingApplication;
            break;
        default:
            break;
    }
}

// ---- adapter --------------------------------------------------------------------------------

ZvGorvAdsHandler& ZvGorvAdsHandler::Instance() {
    if (!TheAdapter()) TheAdapter().reset(new ZvGorvAdsHandler());
    return *TheAdapter();
}

void ZvGorvAdsHandler::ResetForTests() { TheAdapter().reset(); }

// The network has to be initialized before any ad is created. Only the banner starts loading here;
// interstitials and the rewarded video wait for their request calls.
ZvGorvAdsHandler::ZvGorvAdsHandler() {
    m_adsType = Ads::Gorv;
    m_videoEvents.reserve(kEventRoom);
    auto& network = engine::ads::Network();
    network.Initialize(Info::Advoro::Ids().advoroAppId);
    m_interstitials[0] = std::make_unique<RkInterstitialAd>(Info::Advoro::Ids().advoroInterstitialId1);
    m_interstitials[1] = std::make_unique<RkInterstitialAd>(Info::Advoro::Ids().advoroInterstitialId2);
    m_interstitials[2] = std::make_unique<RkInterstitialAd>(Info::Advoro::Ids().advoroInterstitialId3);
    rewardBasedVideo = network.Create(engine::ads::AdKind::Rewarded, Info::Advoro::Ids().advoroRewardedVideoId,
                                      OnMainThread(m_alive, [this](const engine::ads::AdEventInfo& i) { OnVideoEvent(i); }));
    RequestBanner();
    // The banner is loaded ahead of need and kept out of sight until ShowBanner.
    if (!m_noBanner && bannerView) network.Hide(bannerView);
}

// The interstitial slots are members, so they go after this body has run, and each destroys its
// own ad.
ZvGorvAdsHandler::~ZvGorvAdsHandler() {
    auto& network = engine::ads::Network();
    if (bannerView) network.Destroy(bannerView);
    if (rewardBasedVideo) network.Destroy(rewardBasedVideo);
}

// A new ad may be loaded when none was asked for yet, the last load failed, or the last ad is over
// or was left for another application. Requesting, Loaded, Opened, Started and Shown refuse, since
// an ad is then on its way, ready or in use.
bool ZvGorvAdsHandler::ShouldGetNewAd(AdStatus nStatus) {
    // The check avoids building the message when logging is off.
    if (engine::Log::Enabled()) engine::Log::Info("ShouldGetNewAd " + std::to_string(static_cast<int>(nStatus)));
    switch (nStatus) {
        case AdStatus::Invalid:
        case AdStatus::FailedToLoad:
        case AdStatus::Closed:
        case AdStatus::LeavingApplication:
            return true;
        default:
            return false;
    }
}

void ZvGorvAdsHandler::RequestBanner() {
    if (m_noBanner) return;
    const std::string& id = Info::Advoro::Ids().advoroBannerId;
    engine::Log::Info("RequestBanner " + id);
    if (id == "unused" || id.empty()) {
        // Remembered, so that later banner calls return early instead of reading the id again.
        m_noBanner = true;
        return;
    }
    auto& network = engine::ads::Network();
    if (bannerView) network.Destroy(bannerView);
    bannerView = network.Create(engine::ads::AdKind::Banner, id,
                                OnMainThread(m_alive, [this](const engine::ads::AdEventInfo& i) { OnBannerEvent(i); }));
    network.Load(bannerView);
    m_bannerStatus = AdStatus::Requesting;
    // The retry minute in ShowBanner counts from this request, not from the moment it failed.
    m_lastBannerRequest = engine::Time::RealSeconds();
    engine::Log::Info("RequestBanner " + id);
}

void ZvGorvAdsHandler::ShowBanner() {
    if (m_noBanner || !bannerView) return;
    m_bannerWanted = true;
    // A banner whose load failed is asked for again, at most once a minute, instead of never.
    if (m_bannerStatus == AdStatus::FailedToLoad &&
        engine::Time::RealSeconds() - m_lastBannerRequest >= kBannerRetrySeconds) {
        // A request at second 100 that fails at 105 is not repeated by a call at 130, but is by
        // one at 160. There is no Show here, because the Loaded event shows the new banner while
        // m_bannerWanted is set.
        RequestBanner();
        return;
    }
    engine::ads::Network().Show(bannerView);
}

void ZvGorvAdsHandler::HideBanner() {
    // Cleared before the early return, so a banner still loading does not appear when its Loaded
    // event comes.
    m_bannerWanted = false;
    if (m_noBanner || !bannerView) return;
    engine::ads::Network().Hide(bannerView);
}

// ShowBanner does nothing after this until RequestBanner has made a new banner. The wish to show
// it is left as it was.
void ZvGorvAdsHandler::DestroyBanner() {
    if (!bannerView) return;
    engine::ads::Network().Destroy(bannerView);
    bannerView = 0;
    m_bannerStatus = AdStatus::Invalid;
}

bool ZvGorvAdsHandler::BannerVisible() const { return bannerView && engine::ads::Network().VisibleBannerHeight() > 0; }

void ZvGorvAdsHandler::OnBannerEvent(const engine::ads::AdEventInfo& info) {
    using engine::ads::AdEvent;
    switch (info.event) {
        case AdEvent::Loaded:
            engine::Log::Info("HandleAdLoaded event received");
            m_bannerStatus = AdStatus::Loaded;
            if (m_bannerWanted) engine::ads::Network().Show(bannerView);
            break;
        case AdEvent::FailedToLoad:
            engine::Log::Info("HandleFailedToReceiveAd event received with message: " + info.message);
            m_bannerStatus = AdStatus::FailedToLoad;
            break;
        case AdEvent::Opening: engine::Log::Info("HandleAdOpened event received"); break;
        case AdEvent::Closed: engine::Log::Info("HandleAdClosed event received"); break;
        case AdEvent::LeavingApplication: engine::Log::Info("HandleAdLeftApplication event received"); break;
        default: break;
    }
}

void ZvGorvAdsHandler::RequestInterstitial() {
    for (auto& slot : m_interstitials) slot->RequestNewAd();
}

bool ZvGorvAdsHandler::IsInterstitialLoaded() {
    for (auto& slot : m_interstitials)
        if (slot->IsInterstitialLoaded()) return true;
    return false;
}

// Shows at most one ad, from the first slot that is ready: if slot 0 is still loading and slots 1
// and 2 are loaded, slot 1 is used and slot 2 is kept for the next call.
bool ZvGorvAdsHandler::ShowInterstitial(bool bRequestNew) {
    bool shown = false;
    for (auto& slot : m_interstitials) {
        if (!slot->IsInterstitialLoaded()) continue;
        if (slot->ShowInterstitial(bRequestNew)) {
            shown = true;
            break;
        }
    }
    // Refills every slot that may take a new ad, whether or not one was shown. The slot just shown
    // still has status Loaded until its Opening event is handled, so it is not replaced while its
    // ad comes up.
    if (bRequestNew) RequestInterstitial();
    return shown;
}

// Returns true only when this call started a load; false also covers a video that is already
// loaded or on its way. Unlike an interstitial, the same ad handle is loaded again rather than
// created anew.
bool ZvGorvAdsHandler::RequestRewardBasedVideo() {
    if (m_noVideoAds) return false;
    auto& network = engine::ads::Network();
    if (!rewardBasedVideo || network.IsLoaded(rewardBasedVideo) || !ShouldGetNewAd(m_videoStatus)) return false;
    const std::string& id = Info::Advoro::Ids().advoroRewardedVideoId;
    if (id == "unused" || id.empty()) {
        m_noVideoAds = true;
        return false;
    }
    network.Load(rewardBasedVideo);
    // Marked at once, so requests while this load is pending do not issue another.
    m_videoStatus = AdStatus::Requesting;
    engine::Log::Info("RequestRewardBasedVideo " + id);
    return true;
}

bool ZvGorvAdsHandler::IsRewardedVideoLoaded() {
    return rewardBasedVideo && engine::ads::Network().IsLoaded(rewardBasedVideo);
}

// True means the video was handed to the network; whether a reward was earned comes later, through
// m_OnVideoResult.
bool ZvGorvAdsHandler::ShowRewardBasedVideo(bool bRequestNew) {
    if (!rewardBasedVideo) return false;
    if (IsRewardedVideoLoaded()) {
        engine::ads::Network().Show(rewardBasedVideo);
        engine::Log::Info("Finished Reward based video");
        return true;
    }
    if (bRequestNew && ShouldGetNewAd(m_videoStatus)) RequestRewardBasedVideo();
    engine::Log::Info("Reward based video ad is not ready yet");
    engine::Log::Info("Finished Reward based video");
    return false;
}

void ZvGorvAdsHandler::OnPauseChanged(bool) {}

void ZvGorvAdsHandler::OnVideoEvent(const engine::ads::AdEventInfo& info) {
    using engine::ads::AdEvent;
    m_videoEvents.push_back(EventName(info.event));
    switch (info.event) {
        case AdEvent::Loaded:
            engine::Log::Info("HandleRewardBasedVideoLoaded event received");
            m_videoStatus = AdStatus::Loaded;
            break;
        case AdEvent::FailedToLoad:
            engine::Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + info.message);
            m_videoStatus = AdStatus::FailedToLoad;
            break;
        case AdEvent::Opening:
            engine::Log::Info("HandleRewardBasedVideoOpened event received");
            m_videoStatus = AdStatus::Opened;
            break;
        case AdEvent::Started:
            engine::Log::Info("HandleRewardBasedVideoStarted event received");
            m_videoStatus = AdStatus::Started;
            break;
        case AdEvent::Rewarded: {
            char amount[32];
            std::snprintf(amount, sizeof amount, "%g", info.rewardAmount);
            engine::Log::Info(std::string("HandleRewardBasedVideoRewarded event received for ") + amount + " " + info.rewardType);
            m_videoStatus = AdStatus::Shown;
            // The callback's first flag reports the reward, the second the closing. A video
            // watched to its reward and then closed gives (true, false) followed by (false, true),
            // so the second call does not take the reward back; one closed early gives only
            // (false, true).
            if (m_OnVideoResult) m_OnVideoResult(true, false);
            break;
        }
        case AdEvent::Closed:
            engine::Log::Info("HandleRewardBasedVideoClosed event received");
            // Set before the callback, so a request for the next video made from inside it is not
            // refused by the status.
            m_videoStatus = AdStatus::Closed;
            if (m_OnVideoResult) m_OnVideoResult(false, true);
            break;
        case AdEvent::LeavingApplication:
            engine::Log::Info("HandleRewardBasedVideoLeftApplication event received");
            m_videoStatus = AdStatus::LeavingApplication;
            break;
    }
}
