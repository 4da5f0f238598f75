#pragma once
// Pointer input to the UI: presses, clicks and slider drags, hit-tested against the layout in
// drawing order (topmost first). Touches take precedence: when a frame has touches, the mouse
// is not looked at, since platforms report a touch as a mouse too.
//
// A press goes to the nearest Button or Slider at or above the element hit. A control that is
// not interactable, or sits in a group that is not, swallows the press without acting; a group
// that does not block raycasts lets the pointer through to what lies below. A button clicks
// when the pointer is released over the same button it went down on.
#include <vector>

#include "engine/Component.h"
#include "engine/input/Input.h"
#include "engine/ui/UILayout.h"

namespace engine::ui {

class PointerDispatch {
public:
    PointerDispatch();
    /// Applies one frame of input to the controls of `layout`.
    void Process(const UILayout& layout, const InputFrame& input);
    /// Ends every press without a click (the dispatching component went away).
    void ReleaseAll();
    /// The pointer (-1: the mouse, else a finger id) was over a hit-testable graphic this frame.
    bool IsPointerOver(int pointerId) const;
    /// The control the last press went down on (empty after a press on nothing).
    SceneObject* Selected() const { return m_selected.Get(); }
    void SetSelected(SceneObject* object) { m_selected.Reset(object); }

private:
    struct Press {
        int pointer = 0;
        Ref<Button> button;
        Ref<Slider> slider;
        bool seen = false;  // its pointer reported this frame
    };
    void Down(const UILayout& layout, int pointer, Vector2 position);
    void Drag(const UILayout& layout, Press& press, Vector2 position);
    void Up(const UILayout& layout, Press& press, Vector2 position, bool cancelled);
    Press* Find(int pointer);

    std::vector<Press> m_presses;
    std::vector<int> m_over;
    Ref<SceneObject> m_selected;
};

/// Drives the UI from the frame's input: present and enabled in a scene, it lays the canvases out
/// and dispatches the pointer each frame in its OnFrame. Switching it off stops all UI input; of
/// several live ones only the first to come on dispatches.
class EventSystem : public Component {
public:
    /// The event system that dispatches, or null.
    static EventSystem* Current();
    /// The mouse (-1) or a finger was over a hit-testable UI graphic this frame.
    bool IsPointerOverUI(int pointerId = -1) const { return m_dispatch.IsPointerOver(pointerId); }
    const UILayout& layout() const { return m_layout; }
    /// The UI object the player selected last (the control pressed), or null.
    SceneObject* SelectedObject() const { return m_dispatch.Selected(); }
    void SetSelectedObject(SceneObject* object) { m_dispatch.SetSelected(object); }

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

private:
    UILayout m_layout;
    PointerDispatch m_dispatch;
};

}  // namespace engine::ui
