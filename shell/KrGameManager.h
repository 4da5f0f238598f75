#pragma once
// This game's manager: tells the player when no rewarded video can be shown; grants nothing.
#include "shell/ZvGameManager.h"

class KrGameManager : public ZvGameManager {
public:
    static inline KrGameManager* I = nullptr;
    enum class VIDEO_PLACE { REVIVE = 0, FREE_COINS = 1, ASK_UNLOCK_BOSS = 2, ASK_COINS = 3 };
    static constexpr const char* kNoAdsText = "ADS NOT AVAILABLE!";

    bool ShowVideoAds(int p, int extraData) override;
    void OnRewared(bool success) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;
};
