#pragma once
// The promotion tile of the home page: loops the video of a promoted app that is not installed,
// and a tap opens that app's store page (the maker's page while no app is shown) and moves to
// the next app. Shown before the list is in, it takes the first app once one is ready. A video
// that fails to play is deleted from the cache and the tile moves on; an app whose video failed
// is shown without one rather than tried again.
#include <array>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "services/AppInfo.h"
#include "services/ZvStreamVideo.h"
#include "ui/UIPage.h"

class UIZvCrossPromotionBanner : public UIPage {
public:
    enum class POS { TL = 0, BL = 1, BR = 2, TR = 3, COUNT = 4 };

    /// The page, set at its creation.
    static inline engine::Ref<UIZvCrossPromotionBanner> instance;

    std::optional<Zv::AppInfo> m_showingApp;
    int m_nAppCounter = 0;
    POS m_plusBTPos = POS::TL;
    std::array<engine::Ref<engine::ui::UIRect>, 4> m_plusMarkers;
    engine::Ref<engine::ui::UIRect> m_videoHolder;
    engine::Ref<Zv::ZvStreamVideo> m_videoPlayer;

    /// Places the tile at corner `pos` with local `offset`, chooses an app and shows the page;
    /// false when there is no page.
    static bool ShowCrossPromotion(POS pos, engine::Vector2 offset);
    /// The same at the top-left corner, then the tile at world position `ppos`.
    static bool ShowCrossPromotion(engine::Vector3 ppos);
    static void HideCrossPromotion();
    /// The tile; null when there is no page.
    static engine::Transform* GetVideoTransform();

    bool IsHaveCrossPromotion() const;
    bool IsShowing() const { return IsEnabled(); }
    void NextApp();
    void UpdatePlusBTPos();
    void SetUp(bool editor) override;
    void OnButtonClicked(engine::ui::Button& button) override;

    /// The "services.promo_tile" report section.
    nlohmann::json Report() const;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void ShowApp();
    void Remember();

    bool m_waitingForList = false;           // shown before any app was ready
    std::set<std::string> m_failedVideos;  // apps whose cached video would not play
    std::deque<std::string> m_history;     // apps shown, newest last, bounded
    nlohmann::json m_failures = nlohmann::json::array();
};
