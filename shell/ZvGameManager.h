#pragma once
// The rewarded-video handshake with the ads facade: a place asks for a video, the manager waits
// for the facade to report its end and hands the outcome to OnRewared.
#include <vector>

#include "engine/Component.h"

class ZvGameManager : public engine::Component {
public:
    static inline ZvGameManager* I = nullptr;

    int m_videoAdsPosition = -1;
    int m_videoAdsExtraData = -1;
    bool m_waittingForVideo = false;

    /// True when a rewarded video was started. Refused (false) while one is still running, so
    /// that its outcome cannot be credited to the second place.
    virtual bool ShowVideoAds(int p, int extraData);
    /// Called once when a started video has ended; `success`: watched to the reward.
    virtual void OnRewared(bool success);
    bool IsShowingAds() const { return m_waittingForVideo; }

    // Every answer and outcome of this process, for the report.
    struct Result {
        int place;
        int extraData;
        bool started;
        int outcome;  // -1 refused or not started, 0 running, 1 watched, 2 closed early
    };
    static std::vector<Result>& Results();

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    std::size_t m_runningResult = 0;
};
