/*
 * Helpers that create an object or add one component to it and set that component's fields. Each
 * returns a reference to what it made, so a caller can go on adjusting it in the same statement or
 * pass it to the next helper, as Element does with Child and Place.
 */
#include "content/scenes/SceneKit.h"

#include "engine/Engine.h"

namespace content::kit {

engine::SceneObject& Child(engine::SceneObject& parent, std::string name, std::string_view tag) {
    engine::SceneObject& o = engine::CreateObject(std::move(name), &parent.transform());
    o.SetTag(std::string(tag));
    return o;
}

engine::ui::UIRect& Place(engine::SceneObject& o, const Spot& spot) {
    auto& rect = o.Add<engine::ui::UIRect>();
    rect.anchorLow = rect.anchorHigh = spot.anchor;
    // With no pivot given, an anchor of (1, 1) also makes the pivot (1, 1): the box's own corner
    // lands on the parent's corner and the box lies inside the parent.
    rect.pivot = spot.pivot.value_or(spot.anchor);
    rect.offset = spot.offset;
    rect.size = spot.size;
    return rect;
}

engine::SceneObject& Element(engine::SceneObject& parent, std::string name, const Spot& spot) {
    engine::SceneObject& o = Child(parent, std::move(name));
    Place(o, spot);
    return o;
}

engine::ui::Text& AddText(engine::SceneObject& o, std::string words, int size, const TextLook& look) {
    auto& text = o.Add<engine::ui::Text>();
    text.text = std::move(words);
    text.fontSize = size;
    text.bold = look.bold;
    text.alignment = look.alignment;
    text.color = look.color;
    return text;
}

engine::Sprite& AddSprite(engine::SceneObject& o, engine::Vector2 size, engine::Color color, int order) {
    auto& sprite = o.Add<engine::Sprite>();
    sprite.size = size;
    sprite.color = color;
    sprite.drawOrder = order;
    return sprite;
}

}  // namespace content::kit
