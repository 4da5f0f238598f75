#pragma once
// The few steps every scene builder, template and page repeats: a named child, a rectangle on
// its canvas, a text, a sprite. Sizes and positions are canvas pixels of the 1280 x 720
// reference canvas for UI, world units for sprites.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"

namespace content::kit {

/// A new object under parent, in parent's scene.
engine::SceneObject& Child(engine::SceneObject& parent, std::string name, std::string_view tag = "");

/// Where a rectangle sits in its parent. The default is a 100 x 100 box at the parent's centre.
struct Spot {
    engine::Vector2 anchor{0.5f, 0.5f};   // both anchors at this point of the parent
    engine::Vector2 offset{0, 0};         // from the anchor to the pivot
    engine::Vector2 size{100, 100};
    std::optional<engine::Vector2> pivot = std::nullopt;  // unset: the anchor, so the box keeps to its corner
};
/// Gives o its rectangle.
engine::ui::UIRect& Place(engine::SceneObject& o, const Spot& spot);
/// A child with its rectangle.
engine::SceneObject& Element(engine::SceneObject& parent, std::string name, const Spot& spot);

/// How a text looks apart from its words and size.
struct TextLook {
    bool bold = true;
    engine::ui::TextAlign alignment = engine::ui::TextAlign::MiddleCenter;
    engine::Color color = engine::Color::White();
};
engine::ui::Text& AddText(engine::SceneObject& o, std::string words, int size, const TextLook& look = {});

/// A flat sprite drawn at `order` among the others (higher in front).
engine::Sprite& AddSprite(engine::SceneObject& o, engine::Vector2 size, engine::Color color, int order);

}  // namespace content::kit
