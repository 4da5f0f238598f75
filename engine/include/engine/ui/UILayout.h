#pragma once
// Where every UI element of the live canvases lands on the screen, in drawing order.
// The desktop renderer draws from it and the pointer dispatch hit-tests against it, so the
// headless backend lays out and clicks exactly as the desktop one does.
//
// A UIRect's rectangle follows its anchors, pivot, anchored position and size inside
// its parent's rectangle; the object's local position (x, y) adds to the anchored position and
// its local scale (x, y) scales it, and its children, about the pivot. A slider's fill and handle
// rectangles are fitted to its value as the layout reaches them.
#include <vector>

#include "engine/Math.h"
#include "engine/ui/UI.h"

namespace engine {
class Engine;
}

namespace engine::ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  ///< bottom-left corner and size
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// The rectangle of `rect` inside a parent rectangle, in the parent's units, before scale.
Rect ComputeRect(const UIRect& rect, const Rect& parent);

/// One live object under a canvas. Pointers hold for the frame in which the layout was built.
struct UIElement {
    SceneObject* object = nullptr;
    Graphic* graphic = nullptr;    ///< the object's first enabled graphic, if any
    Button* button = nullptr;
    Slider* slider = nullptr;
    Rect screen;                   ///< screen pixels, origin bottom-left
    float scale = 1;               ///< screen pixels per canvas pixel here (canvas and local scales)
    float alpha = 1;               ///< product of the enclosing canvas groups' alphas
    bool interactable = true;      ///< every enclosing canvas group is interactable
    bool blocksPointer = true;    ///< every enclosing canvas group blocks raycasts
    int parent = -1;               ///< index of the nearest enclosing element, -1 at the canvas
};

struct CanvasLayout {
    Canvas* canvas = nullptr;
    float scaleFactor = 1;
    Rect screen;
    /// An enabled PointerTargets on the canvas object: pointers can hit its elements.
    bool hitTestable = false;
    std::vector<UIElement> elements;  ///< drawing order: parents before children, siblings in order
};

class UILayout {
public:
    /// Lays out every live root canvas of the engine, in increasing sorting order. Reuses its
    /// buffers, so a steady frame does not allocate.
    void Build(Engine& engine);
    /// The canvases of the last Build, bottom first; only the first CanvasCount() are valid.
    const std::vector<CanvasLayout>& Canvases() const { return m_canvases; }
    size_t CanvasCount() const { return m_count; }

    /// The topmost element whose graphic takes the pointer at a screen point, or -1. Elements of
    /// canvases without an enabled PointerTargets and under groups that do not block raycasts
    /// are passed through.
    struct Hit {
        int canvas = -1, element = -1;
        explicit operator bool() const { return element >= 0; }
    };
    Hit HitTest(Vector2 screenPoint) const;
    const UIElement& Element(Hit hit) const { return m_canvases[static_cast<size_t>(hit.canvas)].elements[static_cast<size_t>(hit.element)]; }

private:
    struct Frame {
        Vector2 k{1, 1}, t{0, 0};  // local to screen: p * k + t
    };
    void Visit(CanvasLayout& layout, SceneObject& object, const Rect& parentLocal, const Frame& frame, float alpha,
               bool interactable, bool blocks, int parent);

    std::vector<CanvasLayout> m_canvases;
    size_t m_count = 0;
};

}  // namespace engine::ui
