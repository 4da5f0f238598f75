#pragma once
// Where every UI element of the live canvases lands on the screen, in drawing order.
// The desktop renderer draws from it and the pointer dispatch hit-tests against it, so the
// headless backend lays out and clicks exactly as the desktop one does.
//
// A UIRect's rectangle follows its anchors, pivot, anchored position and size inside
// its parent's rectangle; the object's local position (x, y) adds to the anchored position and
// its local scale (x, y) scales it, and its children, about the pivot. A slider's fill and handle
// rectangles are fitted to its value as the layout reaches them.
//
// A canvas is laid out again only when something it was laid out from changed: its tree's shape
// (Transform::TreeVersion), the screen, its scaling settings, or a field that placed an element
// (rectangles, local position and scale, canvas groups, slider values). Tree shape is versioned;
// the plain fields are compared with what the last layout read, so a write that bypasses any
// setter is still seen.
#include <cstdint>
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

namespace detail {
// What one element's place was computed from.
struct ElementInputs {
    const UIRect* rect = nullptr;
    Vector2 anchorLow, anchorHigh, pivot, offset, size, position, scale;
    const CanvasGroup* group = nullptr;
    float alpha = 1;
    bool interactable = true, blocksPointer = true;
    const Slider* slider = nullptr;
    float value = 0, minValue = 0, maxValue = 0;
    const UIRect* fill = nullptr;
    const UIRect* handle = nullptr;
};
struct CanvasInputs {
    uint64_t treeVersion = 0;
    int screenWidth = 0, screenHeight = 0;
    Vector2 referenceSize;
    float heightWeight = 0;
};
}  // namespace detail

struct CanvasLayout {
    Canvas* canvas = nullptr;
    float scaleFactor = 1;
    Rect screen;
    /// An enabled PointerTargets on the canvas object: pointers can hit its elements.
    bool hitTestable = false;
    std::vector<UIElement> elements;  ///< drawing order: parents before children, siblings in order
    /// What this layout was made from: the canvas's own settings and the root's group first.
    detail::CanvasInputs canvasInputs;
    detail::ElementInputs rootInputs;
    std::vector<detail::ElementInputs> inputs;  ///< one per element
    /// The tree version for which the element lists last got room for the whole tree.
    uint64_t roomForVersion = 0;
};

class UILayout {
public:
    UILayout();
    ~UILayout();
    UILayout(const UILayout&) = delete;
    UILayout& operator=(const UILayout&) = delete;

    /// Lays out every live root canvas of the engine, in increasing sorting order, reusing the
    /// last layout of each canvas whose inputs did not change. Reuses its buffers, so a steady
    /// frame does not allocate. The first Build after a scene load makes room for every canvas
    /// then present, shown or hidden, so pages and popups that appear later allocate nothing.
    void Build(Engine& engine);
    /// Gives a destroyed canvas's slot, with its room, back for reuse (Canvas calls it).
    static void ForgetCanvas(const Canvas* canvas);
    /// Canvases laid out afresh by the last Build (the rest were reused).
    size_t RebuiltCount() const { return m_rebuilt; }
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
    void Lay(CanvasLayout& layout, Canvas& canvas, int screenWidth, int screenHeight);
    void MakeRoom(Engine& engine);
    size_t SlotFor(const Canvas* canvas) const;
    void Visit(CanvasLayout& layout, SceneObject& object, const Rect& parentLocal, const Frame& frame, float alpha,
               bool interactable, bool blocks, int parent);

    // Every canvas slot ever used: those past m_count keep an older layout that a canvas coming
    // back may still reuse.
    std::vector<CanvasLayout> m_canvases;
    size_t m_count = 0;
    size_t m_rebuilt = 0;
    // The scenes that room was last made for.
    const void* m_roomForScene = nullptr;
    size_t m_roomForSceneCount = 0;
    std::vector<Canvas*> m_found;  // scratch of MakeRoom
};

}  // namespace engine::ui
