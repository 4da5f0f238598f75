/*
 * Turns the live canvases into flat lists of elements with screen rectangles and finds the element
 * under a point. Build goes over the live root canvases, keeps a stored layout whose recorded
 * inputs still match and calls Lay for the others; Lay walks the tree through Visit, parents
 * before children. The first m_count slots of m_canvases hold the current layouts, sorted by
 * sortingOrder, while the slots after them keep layouts of canvases not showing or wait for reuse.
 * HitTest reads just the first group, so it answers for the last Build.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine::ui {
namespace {

// A canvas inside another canvas is laid out as part of the outer one.
bool IsRootCanvas(const SceneObject& object) {
    for (const Transform* p = object.transform().parent(); p; p = p->parent())
        if (p->sceneObject().Get<Canvas>()) return false;
    return true;
}

// Goes by the object's component order and passes over disabled components, so a second, enabled
// one of the same type is found behind a disabled one. Null when there is none.
template <class T>
T* FirstEnabled(const SceneObject& object) {
    for (const auto& c : object.components())
        if (auto* t = c->template As<T>(); t && t->enabled()) return t;
    return nullptr;
}

// The fill and handle follow the value before they are laid out, as children come after.
void FitSliderParts(const Slider& slider) {
    // A value of 15 between 10 and 20 gives t = 0.5: the fill spans the left half of its parent
    // and both handle anchors sit at 0.5. Equal limits would divide by zero, so they count as t =
    // 0. Reversed limits work too, as the signs cancel.
    const float range = slider.maxValue - slider.minValue;
    const float t = range != 0 ? std::clamp((slider.value() - slider.minValue) / range, 0.0f, 1.0f) : 0.0f;
    if (UIRect* fill = slider.fillBar.Get()) {
        fill->anchorLow.x = 0;
        fill->anchorHigh.x = t;
    }
    if (UIRect* handle = slider.handle.Get()) handle->anchorLow.x = handle->anchorHigh.x = t;
}

}  // namespace

// Anchors are fractions of the parent, size is added to the span between them, and offset moves
// the pivot. In a 200x100 parent at 0,0, anchors 0,0 to 1,1 with size -20,-20, pivot 0.5,0.5 and
// no offset give a size of 180x80 around 100,50, so the corner is at 10,10. With equal anchors the
// span is zero and size alone counts.
Rect ComputeRect(const UIRect& rt, const Rect& parent) {
    const Vector2 anchorLow = parent.Min() + rt.anchorLow * parent.Size();
    const Vector2 anchorHigh = parent.Min() + rt.anchorHigh * parent.Size();
    const Vector2 size = anchorHigh - anchorLow + rt.size;
    const Vector2 pivotAt = anchorLow + (anchorHigh - anchorLow) * rt.pivot + rt.offset;
    const Vector2 low = pivotAt - size * rt.pivot;
    return {low.x, low.y, size.x, size.y};
}

namespace {

// Copies the values the layout was made from, for Unchanged to compare on a later Build. A null
// component is stored as a null pointer, which makes Unchanged skip its values. Anything new that
// Visit reads from these components must be added in both places, or a change to it leaves the old
// layout standing.
void Record(detail::ElementInputs& in, const SceneObject& object, const UIRect* rt, const CanvasGroup* group, const Slider* slider) {
    in.rect = rt;
    if (rt) {
        in.anchorLow = rt->anchorLow, in.anchorHigh = rt->anchorHigh, in.pivot = rt->pivot;
        in.offset = rt->offset, in.size = rt->size;
        const Vector3& p = object.transform().LocalPosition();
        const Vector3& s = object.transform().LocalScale();
        in.position = {p.x, p.y};
        in.scale = {s.x, s.y};
    }
    in.group = group;
    if (group) in.alpha = group->alpha, in.interactable = group->interactable, in.blocksPointer = group->blocksPointer;
    in.slider = slider;
    if (slider) {
        in.value = slider->value(), in.minValue = slider->minValue, in.maxValue = slider->maxValue;
        // Kept by identity: pointing the slider at another part must cause a new layout even when
        // the value stays the same.
        in.fill = slider->fillBar.Get();
        in.handle = slider->handle.Get();
    }
}

// Only read while the canvas tree kept its shape, so the component pointers are still alive.
bool Unchanged(const detail::ElementInputs& in, const SceneObject& object) {
    if (const UIRect* rt = in.rect) {
        if (rt->anchorLow != in.anchorLow || rt->anchorHigh != in.anchorHigh || rt->pivot != in.pivot || rt->offset != in.offset ||
            rt->size != in.size)
            return false;
        const Vector3& p = object.transform().LocalPosition();
        const Vector3& s = object.transform().LocalScale();
        if (p.x != in.position.x || p.y != in.position.y || s.x != in.scale.x || s.y != in.scale.y) return false;
    }
    if (const CanvasGroup* g = in.group;
        g && (g->alpha != in.alpha || g->interactable != in.interactable || g->blocksPointer != in.blocksPointer))
        return false;
    if (const Slider* sl = in.slider; sl && (sl->value() != in.value || sl->minValue != in.minValue || sl->maxValue != in.maxValue ||
                                             sl->fillBar.Get() != in.fill || sl->handle.Get() != in.handle))
        return false;
    return true;
}

// The canvas and its tree version are compared first, because the loop below follows object and
// component pointers that hold only while the tree is the same. A free slot has a null canvas and
// so fails at once.
bool StillValid(const CanvasLayout& layout, const Canvas& canvas, int screenWidth, int screenHeight) {
    const detail::CanvasInputs& c = layout.canvasInputs;
    if (layout.canvas != &canvas || c.treeVersion != canvas.transform().TreeVersion() || c.screenWidth != screenWidth ||
        c.screenHeight != screenHeight || c.referenceSize != canvas.referenceSize || c.heightWeight != canvas.heightWeight)
        return false;
    // The canvas object is not among the elements, so its own group is compared apart from theirs.
    if (!Unchanged(layout.rootInputs, canvas.sceneObject())) return false;
    for (size_t i = 0; i < layout.elements.size(); ++i)
        if (!Unchanged(layout.inputs[i], *layout.elements[i].object)) return false;
    return true;
}

}  // namespace

namespace {

// Built on first use, inside the first UILayout constructor, so it is ready whatever the order of
// static initialisation and outlives a layout that is itself static.
std::vector<UILayout*>& AllLayouts() {
    static std::vector<UILayout*> layouts;
    return layouts;
}

// Every object under the canvas, shown or not: an upper bound of its elements.
size_t TreeSize(const Transform& t) {
    // The canvas itself is left out, as it gets no element. Two children, one of them with three
    // of its own, give (1 + 0) + (1 + 3) = 5.
    size_t n = 0;
    for (const Transform* child : t.children()) n += 1 + TreeSize(*child);
    return n;
}

// Both lists grow in step, so they get the same capacity. Remembering the tree version lets Lay
// skip this walk until the tree changes.
void MakeRoomForTree(CanvasLayout& layout, const Canvas& canvas) {
    const size_t n = TreeSize(canvas.transform());
    layout.elements.reserve(n);
    layout.inputs.reserve(n);
    layout.roomForVersion = canvas.transform().TreeVersion();
}

}  // namespace

UILayout::UILayout() { AllLayouts().push_back(this); }
UILayout::~UILayout() { std::erase(AllLayouts(), this); }

// Has to run before the canvas's address can be used again, since StillValid tells canvases apart
// by address. The null also marks the slot as free for SlotFor(nullptr).
void UILayout::ForgetCanvas(const Canvas* canvas) {
    for (UILayout* layout : AllLayouts())
        for (CanvasLayout& slot : layout->m_canvases)
            if (slot.canvas == canvas) slot.canvas = nullptr;
}

// Looks only from m_count on, as earlier slots are already taken in the running Build. Returns
// m_canvases.size() when nothing matches; passing null looks for a free slot.
size_t UILayout::SlotFor(const Canvas* canvas) const {
    size_t at = m_count;
    while (at < m_canvases.size() && m_canvases[at].canvas != canvas) ++at;
    return at;
}

// Prepares slots and list capacity when the scenes change, so that a canvas showing later finds
// its storage ready. Build calls it while m_count is 0, so SlotFor searches all the slots.
void UILayout::MakeRoom(Engine& engine) {
    m_found.clear();
    engine.FindAll(m_found, true);
    // Enough even if each canvas found needs a new slot.
    m_canvases.reserve(m_canvases.size() + m_found.size());
    for (Canvas* canvas : m_found) {
        if (!IsRootCanvas(canvas->sceneObject())) continue;
        size_t at = SlotFor(canvas);
        if (at == m_canvases.size()) {
            at = SlotFor(nullptr);
            if (at == m_canvases.size()) m_canvases.emplace_back();
            // Never valid as it stands (tree versions start at 1): laid out when it first shows.
            CanvasLayout& slot = m_canvases[at];
            slot.canvas = canvas;
            slot.canvasInputs = {};
            slot.elements.clear();
            slot.inputs.clear();
        }
        // A canvas that already had a slot keeps its layout and only gains capacity.
        MakeRoomForTree(m_canvases[at], *canvas);
    }
}

void UILayout::Build(Engine& engine) {
    const int screenWidth = engine.backend().ScreenWidth(), screenHeight = engine.backend().ScreenHeight();
    m_count = 0;
    m_rebuilt = 0;
    // The count is compared as well because loading another scene beside the active one leaves the
    // active scene's address unchanged.
    const void* scene = &engine.activeScene();
    if (scene != m_roomForScene || engine.loadedScenes().size() != m_roomForSceneCount) {
        m_roomForScene = scene;
        m_roomForSceneCount = engine.loadedScenes().size();
        MakeRoom(engine);
    }
    for (Canvas* live : engine.Live<Canvas>()) {
        SceneObject* o = &live->sceneObject();
        if (o->IsDestroyPending()) continue;
        // Allows one layout per object: a disabled canvas, or a second enabled one on the same
        // object, differs from the first enabled one and is skipped.
        Canvas* canvas = FirstEnabled<Canvas>(*o);
        if (canvas != live || !IsRootCanvas(*o)) continue;
        // Slots before m_count are this frame's; the canvas's last layout, if kept, is after them.
        size_t at = SlotFor(canvas);
        if (at == m_canvases.size()) {
            // New to this layout: it takes a slot a destroyed canvas left, or a new one.
            at = SlotFor(nullptr);
            if (at == m_canvases.size()) m_canvases.emplace_back();
        }
        // Moves the slot into this frame's group and the one it displaces behind it. With slots A,
        // B, C and only B and C live, the order becomes B, A, C and then B, C, A, so A's layout is
        // still there when it shows again.
        if (at != m_count) std::swap(m_canvases[at], m_canvases[m_count]);
        // Taken after the emplace_back and the swap, either of which would leave an earlier
        // reference on the wrong slot or on freed memory.
        CanvasLayout& layout = m_canvases[m_count++];
        if (!StillValid(layout, *canvas, screenWidth, screenHeight)) {
            Lay(layout, *canvas, screenWidth, screenHeight);
            ++m_rebuilt;
        }
    }
    // Few canvases: an insertion sort is stable and allocates nothing.
    for (size_t i = 1; i < m_count; ++i)
        for (size_t j = i; j > 0 && m_canvases[j - 1].canvas->sortingOrder > m_canvases[j].canvas->sortingOrder; --j)
            std::swap(m_canvases[j - 1], m_canvases[j]);
}

void UILayout::Lay(CanvasLayout& layout, Canvas& canvas, int screenWidth, int screenHeight) {
    SceneObject& o = canvas.sceneObject();
    layout.canvas = &canvas;
    // The screen size is stored only for StillValid; the layout itself uses the canvas's own
    // ScaleFactor and Size.
    layout.canvasInputs = {o.transform().TreeVersion(), screenWidth, screenHeight, canvas.referenceSize, canvas.heightWeight};
    layout.scaleFactor = canvas.ScaleFactor();
    const Vector2 size = canvas.Size();
    // Size is in canvas units: 1920x1080 at a scale factor of 0.5 covers 960x540 pixels.
    layout.screen = {0, 0, size.x * layout.scaleFactor, size.y * layout.scaleFactor};
    layout.hitTestable = FirstEnabled<PointerTargets>(o) != nullptr;
    layout.elements.clear();
    layout.inputs.clear();
    if (layout.roomForVersion != layout.canvasInputs.treeVersion) MakeRoomForTree(layout, canvas);
    float alpha = 1;
    bool interactable = true, blocks = true;
    const CanvasGroup* g = FirstEnabled<CanvasGroup>(o);
    if (g) {
        alpha = g->alpha;
        interactable = g->interactable;
        blocks = g->blocksPointer;
    }
    Record(layout.rootInputs, o, nullptr, g, nullptr);
    // A frame takes canvas units to pixels as point * k + t.
    Frame frame;
    frame.k = Vector2(layout.scaleFactor);
    const Rect local{0, 0, size.x, size.y};
    for (Transform* child : o.transform().children())
        Visit(layout, child->sceneObject(), local, frame, alpha, interactable, blocks, -1);
}

// Adds one element for the object and then goes through its children with the values it worked
// out. An object without a UIRect still gets an element, using its parent's rectangle and frame
// unchanged.
void UILayout::Visit(CanvasLayout& layout, SceneObject& object, const Rect& parentLocal, const Frame& frame, float alpha,
                     bool interactable, bool blocks, int parent) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!object.IsActive() || object.IsDestroyPending()) return;
    Rect local = parentLocal;
    Frame own = frame;
    const UIRect* rt = object.Get<UIRect>();
    if (rt) {
        local = ComputeRect(*rt, parentLocal);
        const Vector3& offset = object.transform().LocalPosition();
        local.x += offset.x;
        local.y += offset.y;
        const Vector3& s = object.transform().LocalScale();
        const Vector2 pivotAt = local.Min() + local.Size() * rt->pivot;
        own.k = frame.k * Vector2(s.x, s.y);
        // Scaling turns about the pivot, so t makes up for the pivot's shift. With the pivot at
        // 100, scale 2 and a frame of k = 1, t = 0, this gives k = 2 and t = -100: the pivot stays
        // at 100 and an edge at 90 goes to 80.
        own.t = frame.t + (pivotAt - pivotAt * Vector2(s.x, s.y)) * frame.k;
    }
    const CanvasGroup* g = FirstEnabled<CanvasGroup>(object);
    if (g) {
        // Nested groups multiply, so 0.5 inside 0.5 gives 0.25. The two flags can only be switched
        // off on the way down; a child group cannot turn them back on.
        alpha *= g->alpha;
        interactable = interactable && g->interactable;
        blocks = blocks && g->blocksPointer;
    }
    Slider* slider = object.Get<Slider>();
    if (slider) FitSliderParts(*slider);
    UIElement e;
    e.object = &object;
    e.graphic = FirstEnabled<Graphic>(object);
    e.button = object.Get<Button>();
    e.slider = slider;
    Vector2 a = local.Min() * own.k + own.t, b = local.Max() * own.k + own.t;
    // A negative scale swaps the corners, hence the min and abs: 0 to 100 mirrored about 50 maps
    // to 100 and 0, which becomes x 0 and width 100.
    e.screen = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    e.scale = std::abs(own.k.y);
    e.alpha = alpha;
    e.interactable = interactable;
    e.blocksPointer = blocks;
    e.parent = parent;
    // Taken before the push, so it is this element's own place, which the children store as their
    // parent. An index stays right even if the vector reallocates.
    const int index = static_cast<int>(layout.elements.size());
    layout.elements.push_back(e);
    Record(layout.inputs.emplace_back(), object, rt, g, slider);
    for (Transform* child : object.transform().children())
        Visit(layout, child->sceneObject(), local, own, alpha, interactable, blocks, index);
}

// Searches backwards, so the highest sortingOrder wins, and within a canvas a child wins over its
// parent and a later sibling over an earlier one. An element that is not interactable still takes
// the hit, as that flag is not tested here. The indexes returned hold until the next Build.
UILayout::Hit UILayout::HitTest(Vector2 p) const {
    for (size_t c = m_count; c-- > 0;) {
        const CanvasLayout& layout = m_canvases[c];
        if (!layout.hitTestable) continue;
        for (size_t i = layout.elements.size(); i-- > 0;) {
            const UIElement& e = layout.elements[i];
            if (!e.graphic || !e.graphic->receivesPointer || !e.blocksPointer) continue;
            if (e.screen.Contains(p)) return {static_cast<int>(c), static_cast<int>(i)};
        }
    }
    return {};
}

}  // namespace engine::ui
