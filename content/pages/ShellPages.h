#pragma once
// The shell's pages for the page-handler template: the in-round HUD with its pause button, the
// pause and game-over page, and the main menu's home page. Captions come from the localizer,
// which the game loader creates before the template.
#include "engine/SceneObject.h"

class UIHud;
class UIPause;
class UIHome;

namespace content::pages {

/// A round pause button in the top-right corner.
UIHud& BuildHudPage(engine::SceneObject& handler);
/// Title, level and experience, resume, replay and home, the sound and music switches; centred.
UIPause& BuildPausePage(engine::SceneObject& handler);
/// Around the menu's edges: the sound switch and quitting at the top, rate and more games below.
UIHome& BuildHomePage(engine::SceneObject& handler);
/// Canvas pixels the home page's rate and more-games buttons take from the bottom-left corner.
engine::Vector2 HomeBottomLeftButtons();

}  // namespace content::pages
