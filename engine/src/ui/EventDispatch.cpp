/*
 * Turns each frame's touches or mouse state into button presses, clicks, slider moves and a
 * selected object. The first live event system builds the layout, then Process feeds each pointer
 * through Down, Drag and Up against it. A press is remembered per pointer from Down until it is
 * released or lost, and entries that have ended are only marked during the pass and erased at its
 * end. The mouse is read only in frames without touches.
 */
#include "engine/ui/EventDispatch.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine::ui {
namespace {

// The mouse shares the press and hover lists with the fingers under this id.
constexpr int kMouse = -1;
constexpr size_t kPointerRoom = 16;

struct Handler {
    Button* button = nullptr;
    Slider* slider = nullptr;
    const UIElement* element = nullptr;  // the handler's own element
    bool interactable = false;
};

// Climbs from the hit element through its parents to the nearest enabled button or slider, so a
// press on a button's label reaches the button. A control that is not interactable still ends the
// climb, so the press does not fall through to one further out. If an element has both, the button
// wins.
Handler FindHandler(const UILayout& layout, UILayout::Hit hit) {
    Handler h;
    const auto& elements = layout.Canvases()[static_cast<size_t>(hit.canvas)].elements;
    for (int i = hit.element; i >= 0; i = elements[static_cast<size_t>(i)].parent) {
        const UIElement& e = elements[static_cast<size_t>(i)];
        Button* b = e.button && e.button->enabled() ? e.button : nullptr;
        Slider* s = e.slider && e.slider->enabled() ? e.slider : nullptr;
        if (!b && !s) continue;
        h.button = b;
        h.slider = b ? nullptr : s;
        h.element = &e;
        h.interactable = e.interactable && (b ? b->interactable : s->interactable);
        break;
    }
    return h;
}

// Presses keep the control and not its element, because the layout is rebuilt each frame; the
// element is looked up again when needed.
const UIElement* ElementOf(const UILayout& layout, const Component* control) {
    for (size_t c = 0; c < layout.CanvasCount(); ++c)
        for (const UIElement& e : layout.Canvases()[c].elements)
            if (e.button == control || e.slider == control) return &e;
    return nullptr;
}

void SetSliderFrom(Slider& slider, const UIElement& element, Vector2 position) {
    if (element.screen.width <= 0) return;
    // An element at x 100 and 200 wide, with the pointer at 150, gives t 0.25, so a slider from 0
    // to 10 is set to 2.5. Positions beyond either end clamp to that end.
    const float t = std::clamp((position.x - element.screen.x) / element.screen.width, 0.0f, 1.0f);
    slider.SetValue(slider.minValue + (slider.maxValue - slider.minValue) * t);
}

}  // namespace

// Room for every finger a screen reports and the mouse, so no frame allocates for them.
PointerDispatch::PointerDispatch() {
    m_presses.reserve(kPointerRoom);
    m_over.reserve(kPointerRoom);
}

PointerDispatch::Press* PointerDispatch::Find(int pointer) {
    for (Press& p : m_presses)
        if (p.pointer == pointer) return &p;
    return nullptr;
}

void PointerDispatch::Down(const UILayout& layout, int pointer, Vector2 position) {
    const UILayout::Hit hit = layout.HitTest(position);
    if (!hit) {
        m_selected.Reset();  // a press on nothing clears the selection
        return;
    }
    const Handler h = FindHandler(layout, hit);
    // Also taken when the hit has no control at all; the selection then stays as it was.
    if (!h.interactable) return;
    m_selected.Reset(h.button ? &h.button->sceneObject() : &h.slider->sceneObject());
    // A second Down without an Up between cancels the older press without a click, so a pointer
    // has one active press.
    if (Press* old = Find(pointer)) Up(layout, *old, position, true);
    Press press;
    press.pointer = pointer;
    // Keeps the new press through the sweep at the end of Process, even if no drag follows in this
    // frame.
    press.seen = true;
    if (h.button) {
        h.button->SetPressed(true);
        press.button = Ref<Button>(h.button);
    } else {
        press.slider = Ref<Slider>(h.slider);
        SetSliderFrom(*h.slider, *h.element, position);
    }
    m_presses.push_back(press);
}

void PointerDispatch::Drag(const UILayout& layout, Press& press, Vector2 position) {
    press.seen = true;
    if (Slider* s = press.slider.Get()) {
        // No hit test here: a slider keeps following the pointer after it has left the element.
        if (const UIElement* e = ElementOf(layout, s); e && e->interactable && s->interactable) SetSliderFrom(*s, *e, position);
    } else if (Button* b = press.button.Get()) {
        // Pressed looks only while the pointer stays on the button it went down on.
        const UILayout::Hit hit = layout.HitTest(position);
        b->SetPressed(hit && FindHandler(layout, hit).button == b);
    }
}

void PointerDispatch::Up(const UILayout& layout, Press& press, Vector2 position, bool cancelled) {
    Button* b = press.button.Get();
    press.button.Reset();
    press.slider.Reset();
    // Erasing here would invalidate the loops and references over m_presses that are in use in the
    // callers; Process removes marked entries last.
    press.pointer = INT32_MIN;  // removed after the pass
    if (!b) return;
    b->SetPressed(false);
    if (cancelled) return;
    const UILayout::Hit hit = layout.HitTest(position);
    if (!hit) return;
    const Handler h = FindHandler(layout, hit);
    // Clicks only if the release lands on the button that was pressed, or on a child that leads up
    // to it; sliding off before release gives no click.
    if (h.button == b && h.interactable) b->Click();
}

void PointerDispatch::Process(const UILayout& layout, const InputFrame& input) {
    for (Press& p : m_presses) p.seen = false;
    m_over.clear();
    // Listeners may open pages that change the layout; this frame keeps dispatching on the old
    // one, and Refs keep a destroyed control from being touched.
    if (!input.touches.empty()) {
        for (const Touch& t : input.touches) {
            if (layout.HitTest(t.position)) m_over.push_back(t.fingerId);
            Press* press = Find(t.fingerId);
            switch (t.phase) {
                case TouchPhase::Began: Down(layout, t.fingerId, t.position); break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary:
                    if (press) Drag(layout, *press, t.position);
                    break;
                case TouchPhase::Ended:
                case TouchPhase::Cancelled:
                    if (press) Up(layout, *press, t.position, t.phase == TouchPhase::Cancelled);
                    break;
            }
        }
    } else {
        if (layout.HitTest(input.mousePosition)) m_over.push_back(kMouse);
        if (input.mouseButtonDown) Down(layout, kMouse, input.mousePosition);
        // Looked up after Down, so a press and release within the same frame still make a click.
        if (Press* press = Find(kMouse)) {
            if (input.mouseButtonUp)
                Up(layout, *press, input.mousePosition, false);
            else if (input.mouseButtonHeld)
                Drag(layout, *press, input.mousePosition);
        }
    }
    // A press whose pointer is no longer reported ended somewhere we did not see.
    for (Press& p : m_presses)
        if (!p.seen && p.pointer != INT32_MIN) Up(layout, p, {}, true);
    m_presses.erase(std::remove_if(m_presses.begin(), m_presses.end(), [](const Press& p) { return p.pointer == INT32_MIN; }),
                    m_presses.end());
}

// Drops all presses without clicking, so no button stays in its pressed look when the event system
// is switched on or off.
void PointerDispatch::ReleaseAll() {
    for (Press& p : m_presses)
        if (Button* b = p.button.Get()) b->SetPressed(false);
    m_presses.clear();
    m_over.clear();
}

bool PointerDispatch::IsPointerOver(int pointerId) const {
    return std::find(m_over.begin(), m_over.end(), pointerId) != m_over.end();
}

namespace {
// Live event systems in the order they came on; only the first dispatches, so a scene loaded
// additively with its own does not click every button twice.
std::vector<EventSystem*>& LiveSystems() {
    static std::vector<EventSystem*> systems;
    return systems;
}
}  // namespace

EventSystem* EventSystem::Current() { return LiveSystems().empty() ? nullptr : LiveSystems().front(); }

void EventSystem::OnActivate() {
    m_dispatch.ReleaseAll();
    LiveSystems().push_back(this);
}

void EventSystem::OnDeactivate() {
    m_dispatch.ReleaseAll();
    // If this was the first system, the next oldest one takes over dispatching.
    std::erase(LiveSystems(), this);
}

void EventSystem::OnFrame() {
    if (Current() != this) return;
    Engine& engine = Engine::Current();
    // Must come before Process, which hit-tests against this layout.
    m_layout.Build(engine);
    m_dispatch.Process(m_layout, engine.input().Frame());
}

}  // namespace engine::ui
