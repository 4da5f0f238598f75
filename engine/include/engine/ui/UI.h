#pragma once
// The UI toolkit's components: canvases over the 3D view, rectangles anchored in their
// parent, groups that fade and block, and the graphics and controls drawn in them.
// The rectangle layout and the pointer dispatch live in UILayout / EventDispatch.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/render/Mesh.h"

namespace engine::ui {

/// The root of a UI tree, drawn over the 3D view in increasing sorting order.
/// Its rectangle is the screen, scaled so that it measures the reference resolution
/// (matching width and height by `heightWeight`, 0 = width, 1 = height).
class Canvas : public Component {
public:
    int sortingOrder = 0;
    Vector2 referenceSize{1280, 720};
    float heightWeight = 0.5f;

    /// Screen pixels per canvas pixel.
    float ScaleFactor() const;
    /// The canvas rectangle in canvas pixels: the screen divided by the scale factor.
    Vector2 Size() const;

protected:
    void OnDestroyed() override;
};

/// Where a UI element sits inside its parent's rectangle (canvas pixels).
class UIRect : public Component {
public:
    Vector2 anchorLow{0.5f, 0.5f}, anchorHigh{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 offset{0, 0};
    Vector2 size{100, 100};

    /// Fills the parent (anchors at the corners, no margin).
    void Stretch();
    /// The size of this rectangle in canvas pixels.
    Vector2 RectSize() const;
};

/// Fades a whole UI subtree and decides whether it takes pointer input.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksPointer = true;
};

/// Per-canvas switch for pointer hit-testing.
class PointerTargets : public Component {};

/// Something drawn in a canvas.
class Graphic : public Component {
public:
    Color color = Color::White();
    /// Takes part in pointer hit-testing.
    bool receivesPointer = true;
};

class Image : public Graphic {
public:
    TexturePtr sprite;  // null: a plain rectangle of `color`
    /// Sliced: nine-slice, the `border` of the sprite keeps its size and the middle stretches.
    enum class Type { Simple, Filled, Sliced } type = Type::Simple;
    /// Left, bottom, right, top border of the sprite in pixels (sliced images).
    Vector4 border{0, 0, 0, 0};
    /// Filled images show this fraction from the left.
    float fill = 1;
    bool keepAspect = false;
};

/// A texture or video frame.
class RawImage : public Graphic {
public:
    TexturePtr texture;
    Vector4 uvRect{0, 0, 1, 1};  // x, y, width, height
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    Text() { receivesPointer = false; }
    std::string text;
    int fontSize = 32;  // canvas pixels
    bool bold = false;
    TextAlign alignment = TextAlign::MiddleCenter;
    /// Drop shadow behind the glyphs, for texts over busy backgrounds.
    bool shadow = true;

    void SetText(std::string t) { text = std::move(t); }
};

/// Calls its listeners when the pointer is pressed and released over it.
class Button : public Component {
public:
    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void AddListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_listeners.clear(); }
    /// Runs the listeners as a click does.
    void Click();
    bool IsPressed() const { return m_pressed; }
    void SetPressed(bool pressed) { m_pressed = pressed; }

private:
    std::vector<std::function<void()>> m_listeners;
    bool m_pressed = false;
};

class Slider : public Component {
public:
    float minValue = 0, maxValue = 1;
    bool interactable = true;
    /// Optional children the layout fits to the value: the fill spans from the left edge to the
    /// value, the handle sits at it.
    Ref<UIRect> fillBar, handle;

    float value() const { return m_value; }
    /// Clamps to the range and tells the listeners when it changes.
    void SetValue(float v);
    void AddListener(std::function<void(float)> listener) { m_listeners.push_back(std::move(listener)); }

private:
    float m_value = 0;
    std::vector<std::function<void(float)>> m_listeners;
};

}  // namespace engine::ui
