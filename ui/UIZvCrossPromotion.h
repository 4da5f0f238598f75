#pragma once
// The full promotion page: offered on the 10th call of ShowCrossPromotion() after the page was
// made, then on every 5th, with a download button that opens the offered app's store page.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/Ref.h"
#include "services/AppInfo.h"
#include "ui/UIPage.h"

class UIZvCrossPromotion : public UIPage {
public:
    /// The page, set at its creation.
    static inline engine::Ref<UIZvCrossPromotion> instance;

    std::optional<Zv::AppInfo> m_showingApp;
    int m_nAppCounter = 0;
    int m_nRemainning = 10;
    /// Shows the offered app's name; optional.
    engine::Ref<engine::ui::Text> m_appName;

    bool IsHaveCrossPromotion() const;
    /// Counts a call and shows the page when its turn has come; true when shown.
    bool ShowCrossPromotion();
    void OnButtonClicked(engine::ui::Button& button) override;
    static bool IsAppInstalled(const std::string& bundleID);

    /// The "services.promo_page" report section.
    nlohmann::json Report() const;

protected:
    void OnCreate() override;

private:
    int m_calls = 0, m_shown = 0;
};
