// Notices for the player: store links that nothing can open, and skipped play time, pop up a
// short text over the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "ShellWorld.h"
#include "content/Content.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "shell/FadeOutScreen.h"
#include "shell/PlayerNotice.h"
#include "shell/ScreenFaderSingleton.h"
#include "shell/UIHome.h"
#include "shell/UserStorage.h"
#include "ui/UIHandler.h"
#include "ui/UITextPopupMenu.h"
#include "ui/UIZvRateMenu.h"

using namespace shelltest;

namespace {

// A store host that the URL opener refuses, so that every store link fails as it does on a
// desktop without a browser. Set before main, ahead of the settings' only read; no other test of
// this program opens store links.
const bool kRefusedStoreHost = [] { return setenv("POMVANDER_STORE_HOST", "ftp://no-browser.invalid", 1) == 0; }();

}  // namespace

TEST(PlayerNotice, HomeLinksThatCannotOpenSaySo) {
    ASSERT_TRUE(kRefusedStoreHost);
    ProcessState state;
    engine::Engine engine;
    engine::Random::Seed(5);
    content::RegisterContent();
    engine::Scenes::LoadScene(0);
    ASSERT_TRUE(RunUntil(engine, [] {
        const ScreenFaderSingleton* fader = ScreenFaderSingleton::Instance();
        const UIHandler* pages = UIHandler::I().Get();
        return fader && fader->screenFadeTexture && fader->screenFadeTexture->color.a < 0.01f &&
               FadeOutScreen::Instance()->IsFinished(-1) && pages && pages->IsCurrMenu(typeid(UIHome));
    }, 8.0));
    engine.RunSeconds(1);  // the home buttons slide in
    UIPage& home = *UIHandler::I()->GetMenu<UIHome>();
    UITextPopupMenu& popup = *UITextPopupMenu::instance;
    for (const char* button : {"RateButton", "MoreGamesButton"}) {
        SCOPED_TRACE(button);
        engine::App::ClearOpenedURLs();
        ASSERT_FALSE(popup.IsEnabled());
        Click(engine, home.transform().FindChild(button)->sceneObject());
        EXPECT_TRUE(engine::App::OpenedURLs().empty());
        EXPECT_TRUE(popup.IsEnabled());
        EXPECT_EQ(popup.m_popupText->GetText(), PlayerNotice::kLinkFailedText);
        EXPECT_TRUE(UIHandler::I()->IsCurrMenu(typeid(UIHome)));
        engine.RunSeconds(2);  // the popup goes by itself
    }

    // The rate dialog's own button, too.
    engine::App::ClearOpenedURLs();
    UIHandler::I()->GotoMenu(typeid(UIZvRateMenu), false, false);
    engine.RunSeconds(1);
    UIPage& rate = *UIHandler::I()->GetMenu<UIZvRateMenu>();
    Click(engine, rate.transform().FindChild("Box")->FindChild("RateButton")->sceneObject());
    EXPECT_TRUE(engine::App::OpenedURLs().empty());
    EXPECT_TRUE(popup.IsEnabled());
    EXPECT_EQ(popup.m_popupText->GetText(), PlayerNotice::kLinkFailedText);
    engine.RunSeconds(2);

    // Skipped play time is told the same way, not only logged.
    ASSERT_FALSE(popup.IsEnabled());
    engine::FindFirst<UserStorage>()->AddTimer(5);
    EXPECT_TRUE(popup.IsEnabled());
    EXPECT_EQ(popup.m_popupText->GetText(), "Skipped 5 minutes");
}
