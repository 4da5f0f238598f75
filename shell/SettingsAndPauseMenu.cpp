#include "shell/SettingsAndPauseMenu.h"

#include <typeinfo>

#include "shell/UIPause.h"
#include "ui/UIHandler.h"

void SettingsAndPauseMenu::Awake() { instance = this; }

void SettingsAndPauseMenu::CallMenuOnly() {
    onlyMenuIsUp = true;
    readyToMove = !readyToMove;
    UIPause::m_paused = false;
    UIHandler::I()->GotoMenu(typeid(UIPause), false, false);
}
