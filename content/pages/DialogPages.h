#pragma once
// The framework's dialogs and popups for the page-handler template: each builder adds one page
// (or the floating-text pool) under the handler's root object. Captions come from the localizer,
// which the game loader creates before the template.
#include "engine/SceneObject.h"

class UIZvMessageBox;
class UIZvRateMenu;
class UITextPopupMenu;
class ZvTextPopupHandler;

namespace content::pages {

/// Title, message, a wide first button and two smaller ones below it; modal.
UIZvMessageBox& BuildMessageBoxPage(engine::SceneObject& handler);
/// Rate the game: "RateButton" and "BackButton"; modal.
UIZvRateMenu& BuildRateMenuPage(engine::SceneObject& handler);
/// A text across the middle of the screen over a bar.
UITextPopupMenu& BuildTextPopupPage(engine::SceneObject& handler);
/// A canvas above the pages with `count` floating texts; a popup's position is in canvas pixels
/// from the bottom-left corner of the screen.
ZvTextPopupHandler& BuildTextPopupPool(engine::SceneObject& parent, int count = 4);

}  // namespace content::pages
