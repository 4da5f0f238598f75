/*
 * Runs one rewarded video at a time. ShowVideoAds asks the ads facade and records the answer; once
 * a video has started, OnFrame polls the facade until it reports the end and passes the outcome to
 * OnRewared, which closes the record and requests the next video. The records are static, so they
 * outlast a manager, and both the report section and the "show_rv" action reach the current
 * manager through I.
 */
#include "shell/ZvGameManager.h"

#include <charconv>

#include "engine/Report.h"
#include "services/ServiceActions.h"
#include "services/ZvAdsHandler.h"

namespace {

ZvAdsHandler* Facade() { return ZvAdsHandler::Instance(); }

nlohmann::json GameManagerSection() {
    nlohmann::json results = nlohmann::json::array();
    static const char* const kOutcome[] = {"refused", "running", "watched", "closed"};
    // Outcomes run from -1 to 2, so adding 1 gives the index: -1 is "refused", 2 is "closed".
    for (const auto& r : ZvGameManager::Results())
        results.push_back({{"place", r.place}, {"extra", r.extraData}, {"started", r.started}, {"outcome", kOutcome[r.outcome + 1]}});
    return {{"calls", static_cast<int>(ZvGameManager::Results().size())},
            {"waiting", ZvGameManager::I && ZvGameManager::I->IsShowingAds()},
            {"results", results}};
}

void RegisterGameManagerActions() {
    services::RegisterAction("show_rv", [](const std::vector<std::string>& args) -> std::string {
        if (args.empty() || args.size() > 2) return "show_rv takes <place> [extra]";
        int values[2] = {0, 0};
        for (std::size_t i = 0; i < args.size(); ++i) {
            const auto [end, ec] = std::from_chars(args[i].data(), args[i].data() + args[i].size(), values[i]);
            // The whole argument must be used up: "12x" parses as 12 but ends early and is
            // rejected.
            if (ec != std::errc() || end != args[i].data() + args[i].size()) return "show_rv: not a whole number: " + args[i];
        }
        if (!ZvGameManager::I) return "no game manager in this scene";
        // The answer is not passed back; a refusal shows up in the recorded results only.
        ZvGameManager::I->ShowVideoAds(values[0], values[1]);
        return "";
    });
}

}  // namespace

std::vector<ZvGameManager::Result>& ZvGameManager::Results() {
    static std::vector<Result> results;
    return results;
}

void ZvGameManager::OnCreate() {
    I = this;
    engine::Report::SetSection("services.game_manager", GameManagerSection);
    RegisterGameManagerActions();
}

void ZvGameManager::OnDestroyed() {
    if (I == this) I = nullptr;
}

bool ZvGameManager::ShowVideoAds(int p, int extraData) {
    // Leaves the place and extra data of the running video untouched.
    if (m_waittingForVideo) {
        Results().push_back({p, extraData, false, -1});
        return false;
    }
    m_videoAdsPosition = -1;
    m_videoAdsExtraData = -1;
    ZvAdsHandler* ads = Facade();
    // The facade's answer counts: a video that did not start would leave us waiting for ever.
    if (!ads || !ads->IsRewardBasedVideoLoaded() || !ads->ShowRewardBasedVideo(false)) {
        Results().push_back({p, extraData, false, -1});
        return false;
    }
    m_waittingForVideo = true;
    m_videoAdsPosition = p;
    m_videoAdsExtraData = extraData;
    // Taken before the push, so it is the new entry's index. An index stays valid when refusals
    // appended meanwhile make the vector reallocate.
    m_runningResult = Results().size();
    Results().push_back({p, extraData, true, 0});
    return true;
}

void ZvGameManager::OnFrame() {
    if (!m_waittingForVideo) return;
    ZvAdsHandler* ads = Facade();
    if (ads && ads->IsRewaredVideoFinished()) OnRewared(ads->IsRewaredVideoShown());
}

void ZvGameManager::OnRewared(bool success) {
    // Only a record still marked running is closed, so a stray call cannot rewrite a finished
    // outcome.
    if (m_runningResult < Results().size() && Results()[m_runningResult].outcome == 0)
        Results()[m_runningResult].outcome = success ? 1 : 2;
    m_videoAdsPosition = -1;
    m_videoAdsExtraData = -1;
    m_waittingForVideo = false;
    if (ZvAdsHandler* ads = Facade()) {
        ads->ResetRewardedVideoFlags();
        ads->RequestRewaredVideo();
    }
}
