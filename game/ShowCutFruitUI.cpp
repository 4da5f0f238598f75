/*
 * Switches the hint texts of all modes off and then those of the current mode on, reading the mode
 * from the GameController instance, which must exist by then.
 */
#include "game/ShowCutFruitUI.h"

#include "engine/ui/UI.h"
#include "game/GameController.h"

namespace {
void EnableAll(const std::vector<engine::Ref<engine::ui::Text>>& texts, bool enabled) {
    for (const auto& text : texts)
        if (engine::ui::Text* t = text.Get()) t->SetEnabled(enabled);
}
}  // namespace

void ShowCutFruitUI::DeactivateAllAndSelectCutTextPerMode() {
    EnableAll(arcadeModeCutFruitText, false);
    EnableAll(classicModeCutFruitText, false);
    EnableAll(relaxModeCutFruitText, false);
    // Comes after all the disabling, so a text listed under two modes stays on if the current one
    // has it.
    switch (GameController::GameControllerInstance->gameModes) {
        case GameModes::Classic: EnableAll(classicModeCutFruitText, true); break;
        case GameModes::Arcade: EnableAll(arcadeModeCutFruitText, true); break;
        case GameModes::Relax: EnableAll(relaxModeCutFruitText, true); break;
    }
}
