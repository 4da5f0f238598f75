#include "content/pages/PageHandlerTemplate.h"

#include <string>

#include "content/pages/DialogPages.h"
#include "content/pages/PromotionPages.h"
#include "content/pages/ShellPages.h"
#include "content/templates/ShellTemplates.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/ui/EventDispatch.h"
#include "shell/PlayerNotice.h"
#include "shell/UserStorage.h"
#include "ui/UIHandler.h"

namespace content {

namespace {

void BuildPageHandler(engine::SceneObject& root) {
    root.Add<engine::AudioSource>().clip = CatalogClip("click");
    root.Add<UIHandler>().SetSortingOrder(kFirstPageSortingOrder);
    root.Add<engine::ui::EventSystem>();
    // The pages are the handler's direct children, in this order.
    pages::BuildHudPage(root);
    pages::BuildPausePage(root);
    pages::BuildHomePage(root);
    pages::BuildMessageBoxPage(root);
    pages::BuildRateMenuPage(root);
    pages::BuildTextPopupPage(root);
    pages::BuildTextPopupPool(root);
    pages::BuildCrossPromotionBannerPage(root);
    pages::BuildCrossPromotionPage(root);
    // The stored user's notices reach the player through the popup page (unless a test listens).
    if (!UserStorage::ShowTextPopup)
        UserStorage::ShowTextPopup = [](const std::string& text, bool) { PlayerNotice::Show(text); };
}

}  // namespace

void RegisterPageHandlerTemplate() { engine::Templates::Register(std::string(kPageHandlerTemplate), BuildPageHandler); }

}  // namespace content
