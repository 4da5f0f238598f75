#include "content/pages/PageParts.h"

#include "engine/Engine.h"
#include "engine/ui/UI.h"
#include "ui/UIMovHelper.h"

namespace content::pages {

namespace ui = engine::ui;

engine::SceneObject& PageRoot(engine::SceneObject& handler, const std::string& name) {
    engine::SceneObject& page = engine::CreateObject(name, &handler.transform());
    page.AddComponent<ui::Canvas>();
    page.AddComponent<ui::CanvasGroup>();
    page.AddComponent<ui::GraphicRaycaster>();
    return page;
}

engine::SceneObject& Backdrop(engine::SceneObject& page) {
    engine::SceneObject& dark = engine::CreateObject("DarkPanel", &page.transform());
    dark.AddComponent<ui::RectTransform>().Stretch();
    dark.AddComponent<ui::Image>().color = kBackdropColor;
    dark.AddComponent<ui::Button>().pressedColor = engine::Color::White();  // a tap beside the panel does not flash the screen
    return dark;
}

engine::SceneObject& Panel(engine::SceneObject& parent, const std::string& name, engine::Vector2 size,
                           engine::Vector2 position, engine::Color color) {
    engine::SceneObject& panel = engine::CreateObject(name, &parent.transform());
    auto& rect = panel.AddComponent<ui::RectTransform>();
    rect.sizeDelta = size;
    rect.anchoredPosition = position;
    panel.AddComponent<ui::Image>().color = color;
    return panel;
}

ZvText& Label(engine::SceneObject& parent, const std::string& name, const std::string& text, engine::Vector2 size,
              engine::Vector2 position, int fontSize, bool bold) {
    engine::SceneObject& o = engine::CreateObject(name, &parent.transform());
    auto& rect = o.AddComponent<ui::RectTransform>();
    rect.sizeDelta = size;
    rect.anchoredPosition = position;
    auto& t = o.AddComponent<ui::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.bold = bold;
    ZvText& label = o.AddComponent<ZvText>();
    label.OnValidate();
    return label;
}

engine::SceneObject& TextButton(engine::SceneObject& parent, const std::string& name, const std::string& caption,
                                engine::Vector2 size, engine::Vector2 place, engine::Color color) {
    engine::SceneObject& button = Panel(parent, name, size, {0, 0}, color);
    button.transform().SetLocalPosition({place.x, place.y, 0});
    button.AddComponent<ui::Button>();
    Label(button, "Label", caption, size, {0, 0}, 30, true);
    return button;
}

void SlideIn(engine::SceneObject& element, engine::Vector3 offset) {
    engine::CreateObject("markerOut", &element.transform()).transform().SetLocalPosition(offset);
    element.AddComponent<UIMovHelper>();
}

}  // namespace content::pages
