/*
 * Runs remote configuration from registering defaults to applying values. OnCreate claims the
 * single instance; OnFirstFrame registers the defaults, then initializes at once or after a
 * dependency repair, and sets the timer for the fetch. A finished fetch comes back from HRemoteCfg
 * through OnRemoteCfgComplete, which passes the values through Checked and on to ZvAdsHandler.
 * LastApplied keeps the outcome for the run report. Defaults must be registered before
 * InitializeNimbo, which hands the map to the cloud.
 */
#include "services/CirrManager.h"

#include "core/BuildSettings.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Report.h"
#include "services/HMessaging.h"
#include "services/HRemoteCfg.h"
#include "services/ServiceActions.h"
#include "services/ZvAdsHandler.h"

namespace Nimbo {
namespace {

struct Applied {
    std::map<std::string, int> values;         // what the facade received
    std::map<std::string, std::string> notes;  // why a remote value was not taken
};
// Process-wide, not part of the manager, because the static OnRemoteCfgComplete fills it and the
// report reads it.
Applied& LastApplied() {
    static Applied applied;
    return applied;
}

const char* StatusName(engine::cloud::FetchStatus s) {
    switch (s) {
        case engine::cloud::FetchStatus::Success: return "success";
        case engine::cloud::FetchStatus::Failure: return "failure";
        case engine::cloud::FetchStatus::Pending: break;
    }
    return "pending";
}

// The stored reason counts after a failure; for other states the text is empty.
const char* ReasonName(const engine::cloud::FetchInfo& info) {
    if (info.lastFetchStatus != engine::cloud::FetchStatus::Failure) return "";
    return info.lastFailureReason == engine::cloud::FailureReason::Throttled ? "throttled" : "error";
}

nlohmann::json RemoteConfigSection() {
    const engine::cloud::FetchInfo info = engine::cloud::Cloud().Info();
    nlohmann::json active = nlohmann::json::object();
    // A key the cloud has no value for is left out of "active", not written as null.
    for (const char* key : {ZvAdsHandler::CirrAdsCfg_I_COUNT, ZvAdsHandler::CirrAdsCfg_SHOW_I, ZvAdsHandler::CirrAdsCfg_SHOW_RV,
                            ZvAdsHandler::CirrAdsCfg_NO_ADS})
        if (const auto v = engine::cloud::Cloud().Get(key)) active[key] = *v;
    nlohmann::json j;
    j["fetch_second"] = HRemoteCfg::fetchSecond;
    j["fetches"] = HRemoteCfg::fetches;
    j["pending"] = HRemoteCfg::IsPending;
    // Before any fetch has ended the cloud's last status is "pending", as the SDK reports it.
    j["last_fetch"] = StatusName(info.lastFetchStatus);
    j["failure_reason"] = ReasonName(info);
    j["failure_detail"] = info.failureDetail;
    j["throttled_until"] = info.throttledUntilMs ? UtcText(info.throttledUntilMs) : "";
    j["active"] = active;
    j["applied"] = LastApplied().values;
    j["rejected"] = LastApplied().notes;
    j["initialized"] = CirrManager::instance && CirrManager::instance->IsInitialized();
    // Without a manager this gives 7, the value dependencyStatus starts with.
    j["dependency_status"] = CirrManager::instance ? CirrManager::instance->dependencyStatus : 7;
    return j;
}

nlohmann::json MessagingSection() {
    HMessaging& m = HMessaging::Instance();
    return {{"topic", m.topic}, {"subscribed", m.subscribed}, {"received", m.received}, {"error", m.subscribeError}};
}

// Remote values come from outside: a whole number in range, else the current value is kept.
int Checked(const char* key, int lo, int hi, int current) {
    std::int64_t v = 0;
    if (!HRemoteCfg::TryGetInt(key, v)) {
        // Not a whole number: as if absent, so the registered default stands.
        const auto d = CirrManager::m_remoteConfigDefaults.find(key);
        // The type test guards the conversion below: a default that is missing or not an integer
        // leaves the current value as the fallback.
        const bool hasDefault = d != CirrManager::m_remoteConfigDefaults.end() && d->second.is_number_integer();
        const int fallback = hasDefault ? d->second.get<int>() : current;
        engine::Log::Warning(std::string("Remote ") + key + " is not a whole number; using " + std::to_string(fallback));
        LastApplied().notes[key] = "not a whole number";
        return fallback;
    }
    // Compared as 64-bit before narrowing: 4294967297 would become 1 as a 32-bit int and pass.
    // Unlike the case above, a number out of range keeps the current value, not the default: with
    // 0..3600 and a current 60, a remote 5000 yields 60.
    if (v < lo || v > hi) {
        engine::Log::Warning(std::string("Remote ") + key + " = " + std::to_string(v) + " is outside " + std::to_string(lo) +
                             ".." + std::to_string(hi) + "; keeping " + std::to_string(current));
        LastApplied().notes[key] = "out of range";
        return current;
    }
    return static_cast<int>(v);  // in range, so it fits
}

void RegisterCloudActions() {
    services::RegisterAction("remote_fetch", [](const std::vector<std::string>&) -> std::string {
        // The action looks up the instance when it runs and captures nothing, because OnDestroyed
        // does not unregister it. The returned text is the error, empty when the fetch was
        // started.
        if (!CirrManager::instance) return "no cloud-services manager";
        CirrManager::instance->FetchData();
        return "";
    });
}

}  // namespace

void StartCloudFromBuildSettings() {
    engine::cloud::HouseCloudSettings settings;
    settings.host = Zv::BuildSettings::Get().cloudHost;
    engine::cloud::UseHouseCloud(std::move(settings));
}

void CirrManager::OnCreate() {
    // A second manager leaves before it registers anything. The other callbacks compare against
    // instance too, so it cannot initialize, tick or tear down what belongs to the first.
    if (instance && instance != this) {
        engine::Destroy(sceneObject());
        return;
    }
    instance = this;
    engine::KeepAcrossScenes(sceneObject());
    // The build setting replaces the component's topic when it is not empty; this must happen
    // before InitializeNimbo subscribes.
    if (const std::string& t = Zv::BuildSettings::Get().messagingTopic; !t.empty()) topic = t;
    engine::Report::SetSection("services.remote_config", RemoteConfigSection);
    engine::Report::SetSection("services.messaging", MessagingSection);
    RegisterCloudActions();
}

void CirrManager::OnFirstFrame() {
    if (instance != this) return;
    PreSetupNimbo();
    m_initialized = false;
    dependencyStatus = engine::cloud::Cloud().CheckDependencies();
    if (dependencyStatus == 0) {
        InitializeNimbo();
    } else {
        engine::cloud::Cloud().FixDependencies([this] {
            // The repair may finish on another thread, so the result is handled on the main
            // thread.
            engine::MainThread::Post([this] {
                // The manager may be gone by now. This compares pointers without touching the
                // object, and OnDestroyed has cleared instance in that case.
                if (instance != this) return;
                dependencyStatus = engine::cloud::Cloud().CheckDependencies();
                if (dependencyStatus == 0) {
                    InitializeNimbo();
                } else {
                    // The flag means that setup has ended, not that it worked; dependencyStatus
                    // tells the two apart.
                    m_initialized = true;
                    engine::Log::Error("Could not resolve all Nimbo dependencies: " + std::to_string(dependencyStatus));
                }
            });
        });
    }
    // The timer starts whatever the dependency check said; it does not wait for a repair.
    CallLater([this] { FetchData(); }, kFetchDelay);
}

void CirrManager::OnFrame() {
    if (instance == this) engine::cloud::Cloud().Tick();
}

void CirrManager::OnDestroyed() {
    if (instance != this) return;
    instance = nullptr;
    // The listener captures this manager, while the messaging object can outlive it; left in
    // place, the next message would call into a destroyed object.
    HMessaging::Instance().m_OnMessageReceivedListener = nullptr;
    engine::Report::RemoveSection("services.remote_config");
    engine::Report::RemoveSection("services.messaging");
}

// The facade's values at this moment become the defaults. Since AddDefaultRemoteCfg keeps the
// first value of a key, an override that wants another default must add it before calling this.
void CirrManager::PreSetupNimbo() {
    AddDefaultRemoteCfg(ZvAdsHandler::CirrAdsCfg_I_COUNT, ZvAdsHandler::GetICount());
    AddDefaultRemoteCfg(ZvAdsHandler::CirrAdsCfg_SHOW_I, ZvAdsHandler::GetIShow());
    AddDefaultRemoteCfg(ZvAdsHandler::CirrAdsCfg_SHOW_RV, ZvAdsHandler::GetRewardedVideoShow());
    AddDefaultRemoteCfg(ZvAdsHandler::CirrAdsCfg_NO_ADS, ZvAdsHandler::GetNoAds());
}

void CirrManager::InitializeNimbo() {
    HMessaging::Initialize(topic);
    HMessaging::Instance().m_OnMessageReceivedListener = [this](const std::string& sender, const engine::cloud::Message& m) {
        OnMessageReceivedListener(sender, m);
    };
    HRemoteCfg::Initialize(m_remoteConfigDefaults);
    m_initialized = true;
}

void CirrManager::FetchData() { HRemoteCfg::FetchData(); }

void CirrManager::AddDefaultRemoteCfg(const std::string& key, engine::cloud::Value obj) {
    if (m_remoteConfigDefaults.contains(key)) return;
    engine::Log::Info("Added remote key: " + key);
    m_remoteConfigDefaults.emplace(key, std::move(obj));
}

// Runs after failed fetches as well: the same checks then go over whatever values the cloud has
// active.
void CirrManager::OnRemoteCfgComplete(bool /*success*/) {
    // Cleared first, so the report shows one completion and no rejections left from an earlier
    // one.
    LastApplied() = {};
    auto& applied = LastApplied().values;
    // The getter supplies the value to keep, so it has to be read before the setter below replaces
    // it.
    applied[ZvAdsHandler::CirrAdsCfg_I_COUNT] = Checked(ZvAdsHandler::CirrAdsCfg_I_COUNT, 0, 3600, ZvAdsHandler::GetICount());
    ZvAdsHandler::SetICount(applied[ZvAdsHandler::CirrAdsCfg_I_COUNT]);
    applied[ZvAdsHandler::CirrAdsCfg_SHOW_I] = Checked(ZvAdsHandler::CirrAdsCfg_SHOW_I, -1, 4, ZvAdsHandler::GetIShow());
    ZvAdsHandler::SetIShow(applied[ZvAdsHandler::CirrAdsCfg_SHOW_I]);
    applied[ZvAdsHandler::CirrAdsCfg_SHOW_RV] = Checked(ZvAdsHandler::CirrAdsCfg_SHOW_RV, -1, 4, ZvAdsHandler::GetRewardedVideoShow());
    ZvAdsHandler::SetRewardedVideoShow(applied[ZvAdsHandler::CirrAdsCfg_SHOW_RV]);
    applied[ZvAdsHandler::CirrAdsCfg_NO_ADS] = Checked(ZvAdsHandler::CirrAdsCfg_NO_ADS, 0, 1, ZvAdsHandler::GetNoAds());
    ZvAdsHandler::SetNoAds(applied[ZvAdsHandler::CirrAdsCfg_NO_ADS]);

    engine::Log::Info("OnRemoteCfgComplete");
    engine::Log::Info("ZvAdsHandler.CirrAdsCfg_I_COUNT: " + std::to_string(ZvAdsHandler::GetICount()));
    engine::Log::Info("ZvAdsHandler.CirrAdsCfg_SHOW_CB_I: " + std::to_string(ZvAdsHandler::GetIShow()));
    engine::Log::Info("ZvAdsHandler.CirrAdsCfg_SHOW_CB_RV: " + std::to_string(ZvAdsHandler::GetRewardedVideoShow()));
    engine::Log::Info("ZvAdsHandler.CirrAdsCfg_NO_ADS: " + std::to_string(ZvAdsHandler::GetNoAds()));
    // Not limited to a change: the call is repeated at each completion that leaves the setting at
    // 1.
    if (ZvAdsHandler::GetNoAds() == 1) ZvAdsHandler::OnVennorNoAdsActived();
}

void CirrManager::OnMessageReceivedListener(const std::string&, const engine::cloud::Message&) {}

void CirrManager::ResetForTests() {
    m_remoteConfigDefaults.clear();
    LastApplied() = {};
    HRemoteCfg::ResetForTests();
    HMessaging::ResetForTests();
}

}  // namespace Nimbo
