/*
 * Counts requests for the promotion and puts the page up only when a countdown has run out, taking
 * apps from the shared list in turn. ShowCrossPromotion copies the chosen app into m_showingApp,
 * which the download button and the report read later. The countdown is reloaded from the list
 * only when the page is really shown.
 */
#include "ui/UIZvCrossPromotion.h"

#include "engine/Platform.h"
#include "engine/Report.h"
#include "engine/ui/UI.h"
#include "services/ServiceActions.h"
#include "services/ZvCrossPromotionHandler.h"

void UIZvCrossPromotion::OnCreate() {
    instance = this;
    UIPage::OnCreate();
    // The section holds a reference instead of a bare pointer, so a report made after the page is
    // gone gets an empty object.
    engine::Report::SetSection("services.promo_page", [self = engine::Ref<UIZvCrossPromotion>(this)] {
        const UIZvCrossPromotion* page = self.Get();
        return page ? page->Report() : nlohmann::json::object();
    });
    // Nothing in the game asks for the page; a timed action can, to see it on its count.
    services::RegisterAction("cross_promotion_page", [](const std::vector<std::string>&) -> std::string {
        UIZvCrossPromotion* page = instance.Get();
        if (!page) return "no cross-promotion page";
        page->ShowCrossPromotion();
        return "";
    });
}

bool UIZvCrossPromotion::IsHaveCrossPromotion() const {
    const Zv::ZvCrossPromotionHandler* list = Zv::ZvCrossPromotionHandler::Instance();
    return list && list->IsAvailable();
}

bool UIZvCrossPromotion::ShowCrossPromotion() {
    ++m_calls;
    Zv::ZvCrossPromotionHandler* list = Zv::ZvCrossPromotionHandler::Instance();
    if (!list || !list->IsAvailable()) return false;
    // Calls made before the list is available have already returned and do not count down. From
    // 10, nine calls stop here and the tenth goes on.
    if (--m_nRemainning > 0) return false;
    Zv::AppInfo* app = list->GetApp(m_nAppCounter);
    // Moved on before the app is tested, so an installed app is passed over and not offered again
    // by the next call.
    m_nAppCounter = static_cast<int>(static_cast<unsigned>(m_nAppCounter) + 1u);
    // The count stays at 0 or below, so the next call tries the next app at once.
    if (!app || app->IsAppInstalled()) return false;
    m_showingApp = *app;
    m_nRemainning = list->m_remainingCounter;
    if (engine::ui::Text* text = m_appName.Get()) text->SetText(app->m_name);
    Enable(true);
    UpdateSortingOrder();
    ++m_shown;
    return true;
}

void UIZvCrossPromotion::OnButtonClicked(engine::ui::Button& button) {
    UIPage::OnButtonClicked(button);
    const std::string& name = button.name();
    if (name == "CancelButton" || name == "DarkPanel" || name == "ExitButton") {
        Enable(false);
    } else if (name == "CrossPromotion" || name == "DownloadButton") {
        if (m_showingApp) engine::App::OpenURL(m_showingApp->GetStoreLink());
        Show(false);
        Enable(false);
    }
}

bool UIZvCrossPromotion::IsAppInstalled(const std::string& bundleID) {
    return Zv::ZvCrossPromotionHandler::IsAppInstalled(bundleID);
}

// Closing the page does not clear m_showingApp, so "showing_app" names the last app offered;
// "enabled" tells whether it is still up.
nlohmann::json UIZvCrossPromotion::Report() const {
    return {{"calls", m_calls},
            {"shown", m_shown},
            {"remaining", m_nRemainning},
            {"enabled", IsEnabled()},
            {"showing_app", m_showingApp ? nlohmann::json(m_showingApp->m_name) : nlohmann::json(nullptr)}};
}
