/*
 * Decides when an ad may be shown and hands the work to the adapters in m_adsList. Creation sets
 * up the network and its adapter, the first frame requests an interstitial and a video, and
 * OnFrame keeps the creatives running. An interstitial has to get past the switches, the interval
 * and the loaded check before an adapter is picked. Adapters report back through OnInterstitialEnd
 * and OnZvVideoResult. Pacing is counted in whole game seconds, and the four settings are static
 * copies of stored preferences.
 */
#include "services/ZvAdsHandler.h"

#include <cmath>

#include "core/BuildSettings.h"
#include "engine/AppPause.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Report.h"
#include "engine/Time.h"
#include "engine/platform/HouseAdNetwork.h"
#include "services/AdServerFill.h"
#include "services/ServiceActions.h"
#include "services/ServiceSettings.h"
#include "services/ZvGorvAdsHandler.h"

namespace {

int GameClockSecond() { return static_cast<int>(std::trunc(engine::Time::GameSeconds())); }

// Having no current engine counts as headless, so the caller needs no check of its own.
bool Headless() {
    engine::Engine* e = engine::Engine::TryCurrent();
    return e == nullptr || e->backend().IsHeadless();
}

// Gives -1 for watch and 0 for early. Other texts must be a number from start to end: 12.5 is
// taken as it is, while 5s, an empty text, NaN or 4000 log a warning and fall back to -1.
double AutoCloseSeconds(const std::string& rule) {
    if (rule == "watch") return -1;
    if (rule == "early") return 0;
    char* end = nullptr;
    const double seconds = std::strtod(rule.c_str(), &end);
    if (end != rule.c_str() && *end == '\0' && seconds >= 0 && seconds <= 3600) return seconds;
    engine::Log::Warning("POMVANDER_ADS_AUTOCLOSE must be watch, early or seconds; using watch");
    return -1;
}

// House fill: the game's own creatives (drawn by content), always available; they point at the
// maker's other games.
bool HouseFill(engine::ads::AdKind kind, const std::string&, engine::ads::Creative& out, std::string&) {
    using engine::ads::AdKind;
    out.art = kind == AdKind::Banner ? "house-banner" : kind == AdKind::Interstitial ? "house-interstitial" : "house-rewarded";
    const Zv::BuildSettings& settings = Zv::BuildSettings::Get();
    // Built in place: the network hands in a creative that keeps its room from fill to fill.
    out.clickUrl.assign(settings.storeHost).append("/store/apps/dev?id=").append(settings.developerId);
    out.durationSeconds = services::DefaultAdSeconds(kind);
    return true;
}

void RegisterAdsActions() {
    // Looked up each time an action runs, because the handlers sit in a static table that outlives
    // a destroyed facade.
    auto facade = [] { return ZvAdsHandler::bInstalled ? ZvAdsHandler::Instance() : nullptr; };
    services::RegisterAction("interstitial", [facade](const std::vector<std::string>&) -> std::string {
        // An empty answer means the facade was asked, not that an ad appeared; a refused show is
        // recorded in m_showCalls.
        if (ZvAdsHandler* ads = facade()) ads->ShowInterstitial(true, false);
        else return "no ads facade";
        return "";
    });
    services::RegisterAction("must_interstitial", [facade](const std::vector<std::string>&) -> std::string {
        if (ZvAdsHandler* ads = facade()) ads->ShowInterstitial(true, true);
        else return "no ads facade";
        return "";
    });
    services::RegisterAction("ad_close", [](const std::vector<std::string>&) -> std::string {
        return engine::ads::CloseCreative() ? "" : "no creative on screen";
    });
    services::RegisterAction("ad_tap", [](const std::vector<std::string>&) -> std::string {
        return engine::ads::TapCreative() ? "" : "no creative on screen";
    });
    services::RegisterAction("banner_show", [facade](const std::vector<std::string>&) -> std::string {
        if (ZvAdsHandler* ads = facade()) ads->ShowBanner();
        return "";
    });
    services::RegisterAction("banner_hide", [facade](const std::vector<std::string>&) -> std::string {
        if (ZvAdsHandler* ads = facade()) ads->HideBanner();
        return "";
    });
}

nlohmann::json AdsSection(const ZvAdsHandler& ads) {
    nlohmann::json j;
    j["initialized"] = ZvAdsHandler::bInitializedData;
    j["adapters"] = static_cast<int>(ads.m_adsList.size());
    j["interstitial_count"] = ZvAdsHandler::INTERSITIAL_COUNT;
    j["show_i_type"] = static_cast<int>(ZvAdsHandler::SHOW_I_TYPE);
    j["show_rv_type"] = static_cast<int>(ZvAdsHandler::SHOW_RV_TYPE);
    j["no_ads"] = ZvAdsHandler::Zv_NO_ADS;
    j["switches"] = {{"no_banner", ads.NoBanner}, {"no_video", ads.NoVideo}, {"no_interstitial", ads.NoInterstitial}};
    j["pacing_second"] = ads.m_ignoreInterstitial;
    nlohmann::json calls = nlohmann::json::array();
    for (const auto& c : ads.m_showCalls) calls.push_back({{"second", c.second}, {"shown", c.shown}});
    j["show_calls"] = calls;
    j["interstitials_shown"] = ads.m_interstitialsShown;
    j["video_result"] = static_cast<int>(ads.m_videoResult);
    for (const auto& entity : ads.m_adsList) {
        auto* gorv = dynamic_cast<const ZvGorvAdsHandler*>(entity);
        if (!gorv) continue;
        j["banner"] = {{"status", AdStatusName(gorv->m_bannerStatus)}, {"visible", gorv->BannerVisible()}, {"height", ads.VisibleBannerHeight()}};
        nlohmann::json slots = nlohmann::json::array();
        // The report tells whether a unit id is set, not the id itself.
        for (const auto& slot : gorv->m_interstitials)
            slots.push_back({{"unit", slot->m_adUnitID.empty() ? "" : "set"}, {"status", AdStatusName(slot->m_interstitialStatus)}, {"events", slot->m_events}});
        j["interstitials"] = slots;
        j["rewarded"] = {{"status", AdStatusName(gorv->m_videoStatus)}, {"events", gorv->m_videoEvents}, {"off", gorv->m_noVideoAds}};
    }
    // Keeps the banner entry in the report when the list holds no ZvGorvAdsHandler, as with ads
    // off.
    if (!j.contains("banner")) j["banner"] = {{"status", "Invalid"}, {"visible", false}, {"height", 0}};
    return j;
}

}  // namespace

// Restarts the interval from the moment of closing, replacing the mark ShowInterstitial set when
// the ad opened. Time spent watching a long ad therefore does not count toward the next one.
void ZvAdsEntity::OnInterstitialEnd() {
    if (!ZvAdsHandler::bInstalled) return;
    if (ZvAdsHandler* ads = ZvAdsHandler::Instance()) ads->ResetICount(0);
}

void ZvAdsHandler::OnCreate() {
    m_showCalls.reserve(kShowCallRoom);
    InitAd();
    // Writes the interval held in memory to the preferences before anything is read, so the reads
    // that follow return this value. The other three settings are taken from what is stored.
    SetICount(INTERSITIAL_COUNT);
    UpdateAdsCfg();
    // The listener captures this, so OnDestroyed has to remove it before the handler goes away.
    m_pauseListener = engine::App::OnPause([this](bool paused) {
        for (auto& a : m_adsList) a->OnPauseChanged(paused);
    });
    RegisterAdsActions();
    if (attachCreativeView) attachCreativeView(sceneObject());
    // The report may be built after this handler is gone (a test's second engine): ask through a handle.
    engine::Report::SetSection("services", [self = engine::Ref<ZvAdsHandler>(this)] {
        nlohmann::json services = nlohmann::json::object();
        if (const ZvAdsHandler* handler = self.Get()) services["ads"] = AdsSection(*handler);
        return services;
    });
}

void ZvAdsHandler::OnDestroyed() {
    engine::App::RemovePauseListener(m_pauseListener);
    m_adsList.clear();
    ZvGorvAdsHandler::ResetForTests();
}

void ZvAdsHandler::InitAd() {
    if (bInitializedData) return;
    TestAd = false;
    const services::ServiceSettings settings = services::FromBuildSettings();
    if (settings.ads != services::AdsMode::Off) {
        engine::Log::Info("Initialize Gorv Ads");
        try {
            // The house network is set up only while no creative is on screen; otherwise the one
            // in use stays. HouseFill is given in both modes, and server mode adds the
            // asynchronous fill to it.
            if (!engine::ads::ShownCreative()) {
                engine::ads::HouseSettings house;
                house.fill = HouseFill;
                if (settings.ads == services::AdsMode::Server) house.asyncFill = services::AdServerFill(settings.adHost);
                house.autoCloseSeconds = AutoCloseSeconds(settings.adsAutoclose);
                engine::ads::UseHouseNetwork(house);
            }
            ZvGorvAdsHandler& adapter = ZvGorvAdsHandler::Instance();
            adapter.m_OnVideoResult = [this](bool success, bool finished) { OnZvVideoResult(success, finished); };
            m_adsList.push_back(&adapter);
        } catch (const std::exception&) {
            engine::Log::Error(std::string("Initialize Gorv Ads Failed"));
            // A failed set-up leaves an empty list, which the other methods treat like ads being
            // off.
            m_adsList.clear();
        }
    }
    // Set with ads off or after a failure as well: it says that set-up has been tried, not that an
    // adapter exists.
    bInitializedData = true;
}

void ZvAdsHandler::OnFirstFrame() {
    RequestInterstitial();
    RequestRewaredVideo();
    ResetICount(5);
}

// Creatives advance by the real frame time, while the interval between interstitials follows the
// game clock.
void ZvAdsHandler::OnFrame() { engine::ads::Tick(engine::Time::RealDelta(), Headless()); }

void ZvAdsHandler::ShowBanner() {
    // The list is checked because the call below goes straight to the adapter's single instance,
    // which InitAd leaves out of the list when ads are off.
    if (!bInitializedData || NoBanner || m_adsList.empty()) return;
    ZvGorvAdsHandler::Instance().ShowBanner();
}

void ZvAdsHandler::HideBanner() {
    if (!bInitializedData || NoBanner || m_adsList.empty()) return;
    ZvGorvAdsHandler::Instance().HideBanner();
}

int ZvAdsHandler::VisibleBannerHeight() const {
    if (m_adsList.empty() || NoBanner) return 0;
    return engine::ads::Network().VisibleBannerHeight();
}

void ZvAdsHandler::RequestInterstitial() {
    if (!bInitializedData || NoInterstitial) return;
    for (ZvAdsEntity* a : m_adsList)
        if (!a->IsInterstitialLoaded()) a->RequestInterstitial();
}

bool ZvAdsHandler::ShouldShowInsterstitial() {
    if (!bInitializedData || NoInterstitial) return false;
    return GameClockSecond() - m_ignoreInterstitial > INTERSITIAL_COUNT;
}

// Moves the mark that ShouldShowInsterstitial measures from. With an interval of 60, a call with 5
// at second 100 sets the mark to 105; at 165 the difference is 60, which is not yet more than the
// interval, so the first yes comes at 166.
void ZvAdsHandler::ResetICount(int extraDelay) {
    m_ignoreInterstitial = GameClockSecond() + extraDelay;
    engine::Log::Info("ResetICount " + std::to_string(INTERSITIAL_COUNT + extraDelay));
}

bool ZvAdsHandler::IsInterstitialLoaded() {
    if (!bInitializedData || NoInterstitial) return false;
    for (ZvAdsEntity* a : m_adsList)
        if (a->IsInterstitialLoaded()) return true;
    return false;
}

ZvAdsEntity* ZvAdsHandler::GetAds(ZvAdsEntity::Ads adsType) {
    for (ZvAdsEntity* a : m_adsList)
        if (a->m_adsType == adsType) return a;
    return nullptr;
}

// The preferred type need not be registered or loaded: GetAds may give null, and then the first
// loaded adapter in list order is taken. The switches are not looked at here, so ShowInterstitial
// checks them beforehand.
ZvAdsEntity* ZvAdsHandler::GetIAvailable() {
    ZvAdsEntity* preferred = GetAds(SHOW_I_TYPE);
    if (preferred && preferred->IsInterstitialLoaded()) return preferred;
    for (ZvAdsEntity* a : m_adsList)
        if (a->IsInterstitialLoaded()) return a;
    return nullptr;
}

ZvAdsEntity* ZvAdsHandler::GetRVAvailable() {
    ZvAdsEntity* preferred = GetAds(SHOW_RV_TYPE);
    if (preferred && preferred->IsRewardedVideoLoaded()) return preferred;
    for (ZvAdsEntity* a : m_adsList)
        if (a->IsRewardedVideoLoaded()) return a;
    return nullptr;
}

bool ZvAdsHandler::ShowInterstitial(bool bRequestNew, bool mustShow) {
    // Each way out goes through this, so refused calls are recorded with their second too.
    const auto answer = [this](bool shown) {
        m_showCalls.push_back({GameClockSecond(), shown});
        return shown;
    };
    // A one-shot skip: it swallows the next call, even one with mustShow, and clears itself. It is
    // unrelated to m_ignoreInterstitial, which holds the second the interval is measured from.
    if (IgnoreInterstitial) {
        IgnoreInterstitial = false;
        return answer(false);
    }
    // mustShow overrides the interval but not NoInterstitial, because IsInterstitialLoaded on the
    // next line also answers false while that switch is on.
    if (!ShouldShowInsterstitial() && !mustShow) return answer(false);
    if (!IsInterstitialLoaded()) return answer(false);
    ZvAdsEntity* adapter = GetIAvailable();
    if (!adapter) return answer(false);
    // The adapter's answer counts: pacing restarts only when an ad was really shown.
    if (!adapter->ShowInterstitial(bRequestNew)) return answer(false);
    ResetICount(5);
    ++m_interstitialsShown;
    return answer(true);
}

void ZvAdsHandler::RequestRewaredVideo() {
    if (!bInitializedData || NoVideo) return;
    for (ZvAdsEntity* a : m_adsList)
        if (!a->IsRewardedVideoLoaded()) a->RequestRewardBasedVideo();
}

bool ZvAdsHandler::IsRewardBasedVideoLoaded() {
    if (!bInitializedData || NoVideo) return false;
    for (ZvAdsEntity* a : m_adsList)
        if (a->IsRewardedVideoLoaded()) return true;
    return false;
}

bool ZvAdsHandler::ShowRewardBasedVideo(bool bRequestNew) {
    if (!bInitializedData) return false;
    ZvAdsEntity* adapter = GetRVAvailable();
    if (!adapter || !adapter->ShowRewardBasedVideo(bRequestNew)) return false;
    // Tracking starts only once an adapter has accepted, so a refused show leaves the flags and
    // the result of the previous video alone.
    m_showingVideoAdd = true;
    m_showVideoAddFinished = false;
    m_videoResult = VIDEO_AD_STATUS::WAITTING;
    return true;
}

void ZvAdsHandler::ResetRewardedVideoFlags() {
    m_showingVideoAdd = false;
    m_showVideoAddFinished = false;
    m_videoResult = VIDEO_AD_STATUS::INVALID;
}

// The first result after a show decides the outcome and later ones change only the finished flag.
// A call with (true, false) followed by (false, true) ends as SUCCESS and finished. After
// ResetRewardedVideoFlags a late call cannot bring an outcome back, since the state is no longer
// WAITTING.
void ZvAdsHandler::OnZvVideoResult(bool success, bool finished) {
    if (m_videoResult == VIDEO_AD_STATUS::WAITTING) m_videoResult = success ? VIDEO_AD_STATUS::SUCCESS : VIDEO_AD_STATUS::FAILED;
    m_showVideoAddFinished = finished;
}

// Each setting is its own fallback, so a key that was never stored keeps the current value, 60 for
// the interval at first. The ad types are cast without a check; a number that no adapter carries
// just makes GetIAvailable and GetRVAvailable use list order.
void ZvAdsHandler::UpdateAdsCfg() {
    INTERSITIAL_COUNT = engine::Preferences::GetInt(CirrAdsCfg_I_COUNT, INTERSITIAL_COUNT);
    SHOW_I_TYPE = static_cast<ZvAdsEntity::Ads>(engine::Preferences::GetInt(CirrAdsCfg_SHOW_I, static_cast<int>(SHOW_I_TYPE)));
    SHOW_RV_TYPE = static_cast<ZvAdsEntity::Ads>(engine::Preferences::GetInt(CirrAdsCfg_SHOW_RV, static_cast<int>(SHOW_RV_TYPE)));
    Zv_NO_ADS = engine::Preferences::GetInt(CirrAdsCfg_NO_ADS, Zv_NO_ADS);
    engine::Log::Info("INTERSITIAL_COUNT " + std::to_string(INTERSITIAL_COUNT));
}

// This and the setters below store the value first and then reload all four settings, which keeps
// the static copies in step with the preferences.
void ZvAdsHandler::SetICount(int v) {
    engine::Preferences::SetInt(CirrAdsCfg_I_COUNT, v);
    UpdateAdsCfg();
}
void ZvAdsHandler::SetIShow(int v) {
    engine::Preferences::SetInt(CirrAdsCfg_SHOW_I, v);
    UpdateAdsCfg();
}
void ZvAdsHandler::SetRewardedVideoShow(int v) {
    engine::Preferences::SetInt(CirrAdsCfg_SHOW_RV, v);
    UpdateAdsCfg();
}
void ZvAdsHandler::SetNoAds(int v) {
    engine::Preferences::SetInt(CirrAdsCfg_NO_ADS, v);
    UpdateAdsCfg();
}
// Reads the preference itself and uses the cached value only when nothing is stored.
int ZvAdsHandler::GetNoAds() { return engine::Preferences::GetInt(CirrAdsCfg_NO_ADS, Zv_NO_ADS); }

// Turns the three switches on for the live facade only; the stored ads_no_ads setting is not
// written here. With no facade installed it does nothing.
void ZvAdsHandler::OnVennorNoAdsActived() {
    if (!bInstalled) return;
    ZvAdsHandler* ads = Instance();
    if (!ads) return;
    ads->NoVideo = true;
    ads->NoInterstitial = true;
    ads->NoBanner = true;
    // Asks the adapter directly, because the facade's own HideBanner returns early once NoBanner
    // is set and the banner would stay on screen.
    if (!ads->m_adsList.empty()) ZvGorvAdsHandler::Instance().HideBanner();
}
