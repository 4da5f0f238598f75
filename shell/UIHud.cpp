#include "shell/UIHud.h"

#include "shell/SettingsAndPauseMenu.h"

void UIHud::OnButtonClicked(engine::ui::Button& button) {
    UIPage::OnButtonClicked(button);
    if (button.name() != "PauseButton") return;
    // Like the back key, so that the panel is in exactly while the menu is up.
    if (SettingsAndPauseMenu* menu = SettingsAndPauseMenu::instance.Get()) menu->CallPauseAndMenu();
}
