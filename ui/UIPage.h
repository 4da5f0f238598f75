#pragma once
// A page of the UI: a canvas with a canvas group, an optional darkening backdrop ("DarkPanel"),
// buttons and sliding elements. The page fades with its transition factor; the canvas group's
// blocks-input flag is its enabled state. Pages report enabling and disabling to UIHandler::I(),
// which orders them and decides which take input.
//
// States: inactive (object off) -> opening (enabled, factor rising) -> shown (factor 1) ->
// closing (disabled, factor falling; below 0.01 the object switches off).
// A page missing a part skips what needs it: no group never reads as enabled, no canvas draws at
// order 0, no hit-tester takes no part in input.
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/ui/UI.h"
#include "ui/MB.h"
#include "ui/PreSet.h"

class UIMovHelper;

class UIPage : public PreSet {
public:
    /// A drawing order that opening the page never changes.
    static constexpr int kFixedSortingOrder = 0x7FFF;

    bool m_validate = false;  // editor flag: re-run SetUp(true)
    engine::Ref<engine::ui::CanvasGroup> m_canvasGroup;
    engine::Ref<engine::ui::Image> m_darkBG;
    std::vector<engine::Ref<UIMovHelper>> m_moveUIs;
    std::vector<engine::Ref<engine::ui::Button>> m_buttons;
    engine::Ref<engine::ui::Canvas> m_canvas;
    engine::Ref<engine::ui::PointerTargets> m_raycaster;
    bool m_dontUseRaycaster = false;
    float m_fTransitionFactor = 0;
    float m_fVelocity = 0;
    float m_fSmoothDampTime = 0.15f;  // seconds at time scale 1
    int m_index = -1;

    void SetUp(bool editor) override;

    /// Gives or takes the page's input and starts it fading in or out; enabling also activates the
    /// object, restarts the sliding elements and raises the page to the top of the drawing order.
    /// Overrides call the base first.
    virtual void Enable(bool bEnable);
    /// The page blocks the input of the pages below it: it has a backdrop that takes the pointer.
    virtual bool IsModalUI() const;
    /// Logs the button and plays the click sound; overrides call the base first, then act on the
    /// button object's name.
    virtual void OnButtonClicked(engine::ui::Button& button);
    /// The answer of a message box this page asked (id as given to it).
    virtual void OnMessageReceiver(MB mbSent, const std::string& id);

    bool IsEnabled() const;
    /// Activates or deactivates the page's object.
    void Show(bool bShow);
    void SetSortingOrder(int n);
    int GetSortingOrder() const;
    /// Takes the next drawing order of the page handler, unless the page's order is fixed.
    void UpdateSortingOrder();
    void EnableRaycaster();
    void DisableRaycaster();
    void SetIndex(int i) { m_index = i; }
    int GetIndex() const { return m_index; }
    /// Wires every button (collected again when `reset` or not yet collected) to OnButtonClicked,
    /// replacing any listeners it had.
    void UpdateButtonOnClickedListenter(bool reset);

    float TransitionFactor() const { return m_fTransitionFactor; }

    /// The editor's validate step: SetUp(true) once when m_validate is ticked, then clears it.
    void OnValidate();

    /// Descending drawing order: -1 when m1 draws above m2, 1 below, 0 for equal orders.
    static int SortingOrderSort(const UIPage* m1, const UIPage* m2);

protected:
    /// The page's creation: set-up, hidden, disabled, buttons wired.
    void OnCreate() override;
    /// Runs UpdatePage(); a page that animates differently replaces it.
    void OnFrame() override;
    /// The fade toward the enabled state and the sliding elements.
    void UpdatePage();
};
