#pragma once
// The parts pages are made of, so that every page of the page-handler template looks and works
// alike. Sizes and positions are canvas pixels of the 1280 x 720 reference canvas, from its centre.
#include <string>

#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "ui/ZvText.h"

namespace content::pages {

inline constexpr engine::Color kBackdropColor{0, 0, 0, 0.6f};
inline constexpr engine::Color kPanelColor{0.13f, 0.09f, 0.16f, 0.94f};
inline constexpr engine::Color kButtonColor{0.93f, 0.55f, 0.17f, 1};
inline constexpr engine::Color kQuietButtonColor{0.36f, 0.31f, 0.42f, 1};

/// A page's own object under the handler: canvas, canvas group and hit-tester. Add the page
/// component after the children, so that it finds them when it sets itself up.
engine::SceneObject& PageRoot(engine::SceneObject& handler, const std::string& name);
/// The "DarkPanel" backdrop over the whole screen. It takes the pointer, which makes its page
/// modal, and is a button so that a page can act on a tap beside its panel.
engine::SceneObject& Backdrop(engine::SceneObject& page);
/// A plain coloured rectangle.
engine::SceneObject& Panel(engine::SceneObject& parent, const std::string& name, engine::Vector2 size,
                           engine::Vector2 position, engine::Color color = kPanelColor);
/// A text with its ZvText wrapper, centred in its rectangle.
ZvText& Label(engine::SceneObject& parent, const std::string& name, const std::string& text, engine::Vector2 size,
              engine::Vector2 position, int fontSize, bool bold = false);
/// A button with a caption in a child "Label". It is placed by its local position, which the
/// message box moves; its anchored position stays 0.
engine::SceneObject& TextButton(engine::SceneObject& parent, const std::string& name, const std::string& caption,
                                engine::Vector2 size, engine::Vector2 place, engine::Color color = kButtonColor);
/// Slides `element` in from `offset` below or beside its place when its page opens.
void SlideIn(engine::SceneObject& element, engine::Vector3 offset);

}  // namespace content::pages
