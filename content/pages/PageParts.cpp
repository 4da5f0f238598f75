/*
 * Assembles the building blocks of pages from the engine's UI components. Panel is the base of
 * TextButton, which puts a Label on top, and the functions hand back what they made so that the
 * caller can adjust colours, anchors or captions. The fixed child names given here, such as
 * "Label", serve as lookup keys, so they must not change alone.
 */
#include "content/pages/PageParts.h"

#include "content/scenes/SceneKit.h"
#include "engine/Engine.h"
#include "engine/ui/UI.h"
#include "ui/UIMovHelper.h"

namespace content::pages {

namespace ui = engine::ui;

engine::SceneObject& PageRoot(engine::SceneObject& handler, const std::string& name) {
    engine::SceneObject& page = kit::Child(handler, name);
    page.Add<ui::Canvas>();
    page.Add<ui::CanvasGroup>();
    page.Add<ui::PointerTargets>();
    return page;
}

engine::SceneObject& Backdrop(engine::SceneObject& page) {
    engine::SceneObject& dark = kit::Child(page, "DarkPanel");
    dark.Add<ui::UIRect>().Stretch();
    dark.Add<ui::Image>().color = kBackdropColor;
    dark.Add<ui::Button>().pressedColor = engine::Color::White();  // a tap beside the panel does not flash the screen
    return dark;
}

engine::SceneObject& Panel(engine::SceneObject& parent, const std::string& name, engine::Vector2 size,
                           engine::Vector2 position, engine::Color color) {
    engine::SceneObject& panel = kit::Element(parent, name, {.offset = position, .size = size});
    panel.Add<ui::Image>().color = color;
    return panel;
}

ZvText& Label(engine::SceneObject& parent, const std::string& name, const std::string& text, engine::Vector2 size,
              engine::Vector2 position, int fontSize, bool bold) {
    engine::SceneObject& o = kit::Element(parent, name, {.offset = position, .size = size});
    kit::AddText(o, text, fontSize, {.bold = bold});
    // Sits on the same object as the text that AddText has just made, so callers reach that text
    // through the label's own scene object.
    ZvText& label = o.Add<ZvText>();
    label.OnValidate();
    return label;
}

engine::SceneObject& TextButton(engine::SceneObject& parent, const std::string& name, const std::string& caption,
                                engine::Vector2 size, engine::Vector2 place, engine::Color color) {
    engine::SceneObject& button = Panel(parent, name, size, {0, 0}, color);
    button.transform().SetLocalPosition({place.x, place.y, 0});
    button.Add<ui::Button>();
    // The caption has the button's full size, so centring it in its rectangle also centres it on
    // the button.
    Label(button, "Label", caption, size, {0, 0}, 30, true);
    return button;
}

void SlideIn(engine::SceneObject& element, engine::Vector3 offset) {
    // The marker holds the offset as its local position: {0, -600, 0} puts it 600 pixels below the
    // element. It is in place before the mover is added.
    kit::Child(element, "markerOut").transform().SetLocalPosition(offset);
    element.Add<UIMovHelper>();
}

}  // namespace content::pages
