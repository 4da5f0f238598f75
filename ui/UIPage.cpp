/*
 * Runs a page's life from collecting its parts to fading in and out. Enable only flips the target:
 * it sets the canvas group flag, points the sliding elements the same way and tells the handler,
 * while UpdatePage does the visible work over the following frames. The handler answers a report
 * by switching the hit-testers of the enabled pages, so Enable can change the input of other pages
 * too.
 */
#include "ui/UIPage.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "ui/SmoothDamp.h"
#include "ui/UIHandler.h"
#include "ui/UIMovHelper.h"

namespace {

engine::ui::Image* DarkPanelImage(const engine::SceneObject& page) {
    engine::Transform* child = page.transform().FindChild("DarkPanel");
    return child ? child->sceneObject().Get<engine::ui::Image>() : nullptr;
}

}  // namespace

// With `editor` set, each part is looked up again and replaces what was there; otherwise only
// unset references and empty lists are filled, so parts assigned in the scene are kept.
void UIPage::SetUp(bool editor) {
    engine::SceneObject& page = sceneObject();
    if (editor || !m_canvasGroup) m_canvasGroup = page.Get<engine::ui::CanvasGroup>();
    if (editor || !m_canvas) m_canvas = page.Get<engine::ui::Canvas>();
    if (editor || !m_darkBG) m_darkBG = DarkPanelImage(page);
    if (editor || m_moveUIs.empty()) {
        std::vector<UIMovHelper*> found;
        page.GetAllInChildren(found);
        m_moveUIs.assign(found.begin(), found.end());
    }
    if (editor || m_buttons.empty()) {
        std::vector<engine::ui::Button*> found;
        page.GetAllInChildren(found, true);
        m_buttons.assign(found.begin(), found.end());
    }
    if (editor || !m_raycaster) m_raycaster = page.Get<engine::ui::PointerTargets>();
}

void UIPage::OnValidate() {
    if (!m_validate) return;
    m_validate = false;
    SetUp(true);
}

void UIPage::OnCreate() {
    SetUp(false);
    m_fTransitionFactor = 0;
    if (m_canvasGroup) m_canvasGroup->alpha = 0;
    // Needs the parts from SetUp. Besides clearing the input flag, this marks the sliding elements
    // as hidden and takes the page off the handler's enabled list.
    Enable(false);
    Show(false);
    UpdateButtonOnClickedListenter(false);
    if (m_dontUseRaycaster) DisableRaycaster();
}

void UIPage::OnFrame() { UpdatePage(); }

void UIPage::UpdatePage() {
    const bool enabled = IsEnabled();
    // The smoothing time shrinks with the time scale just as the frame delta does, so the fade
    // lasts equally long in real time: at scale 0.5, 0.15 becomes 0.075 game seconds, which is
    // 0.15 real ones.
    m_fTransitionFactor = UISmooth::SmoothDamp(m_fTransitionFactor, enabled ? 1.0f : 0.0f, m_fVelocity,
                                               m_fSmoothDampTime * engine::Time::Scale(), engine::Time::Delta());
    // Smoothing only creeps toward 0, so a small threshold ends the fade and switches the object
    // off.
    if (!enabled && m_fTransitionFactor < 0.01f) Show(false);
    if (m_canvasGroup) m_canvasGroup->alpha = m_fTransitionFactor;
    for (const auto& mov : m_moveUIs)
        if (UIMovHelper* m = mov.Get()) m->OnUpdate();
}

void UIPage::Enable(bool bEnable) {
    if (engine::ui::CanvasGroup* group = m_canvasGroup.Get()) group->blocksPointer = bEnable;
    // Disabling does not hide the object here, because the fade-out still needs its frames;
    // UpdatePage hides it at the end.
    if (bEnable) Show(true);
    for (const auto& mov : m_moveUIs) {
        UIMovHelper* m = mov.Get();
        if (!m) continue;
        m->m_bHide = !bEnable;
        // Each opening starts from the hidden place, even when the element was still on its way
        // out.
        if (bEnable) m->Reset();
    }
    UIHandler* handler = UIHandler::I().Get();
    if (bEnable) {
        // The new order must be set before the report, because OnMenuEnable sorts the enabled list
        // by it.
        UpdateSortingOrder();
        if (handler) handler->OnMenuEnable(*this);
    } else if (handler) {
        handler->OnMenuDisable(*this);
    }
}

bool UIPage::IsEnabled() const {
    const engine::ui::CanvasGroup* group = m_canvasGroup.Get();
    return group && group->blocksPointer;
}

void UIPage::Show(bool bShow) { sceneObject().SetActive(bShow); }

void UIPage::SetSortingOrder(int n) {
    if (engine::ui::Canvas* canvas = m_canvas.Get()) canvas->sortingOrder = n;
}

int UIPage::GetSortingOrder() const {
    const engine::ui::Canvas* canvas = m_canvas.Get();
    return canvas ? canvas->sortingOrder : 0;
}

void UIPage::UpdateSortingOrder() {
    if (GetSortingOrder() == kFixedSortingOrder) return;
    UIHandler* handler = UIHandler::I().Get();
    if (!handler) return;
    handler->SetSortingOrder(handler->SortingOrder() + 1);
    SetSortingOrder(handler->SortingOrder());
}

void UIPage::EnableRaycaster() {
    // The handler calls this for each page that may take input, so the opt-out has to be checked
    // here as well as at creation.
    if (m_dontUseRaycaster) return;
    if (engine::ui::PointerTargets* raycaster = m_raycaster.Get()) raycaster->SetEnabled(true);
}

void UIPage::DisableRaycaster() {
    if (engine::ui::PointerTargets* raycaster = m_raycaster.Get()) raycaster->SetEnabled(false);
}

bool UIPage::IsModalUI() const {
    // A page that opted out of input can't block others, whatever its backdrop says.
    if (m_dontUseRaycaster || !m_darkBG) return false;
    return m_darkBG->receivesPointer;
}

void UIPage::OnButtonClicked(engine::ui::Button& button) {
    engine::Log::Info("OnButtonClicked " + button.name());
    UIHandler::ButtonClicked();
}

void UIPage::OnMessageReceiver(MB, const std::string&) {}

void UIPage::UpdateButtonOnClickedListenter(bool reset) {
    if (reset || m_buttons.empty()) {
        std::vector<engine::ui::Button*> found;
        sceneObject().GetAllInChildren(found, true);
        m_buttons.assign(found.begin(), found.end());
    }
    const engine::Ref<UIPage> self(this);
    for (const auto& ref : m_buttons) {
        engine::ui::Button* button = ref.Get();
        if (!button) continue;
        button->RemoveAllListeners();
        // The listener holds references instead of raw pointers, so a click that arrives after the
        // page or the button is destroyed does nothing.
        button->AddListener([self, ref] {
            UIPage* page = self.Get();
            engine::ui::Button* b = ref.Get();
            if (page && b) page->OnButtonClicked(*b);
        });
    }
}

// A three-way result, not a less-than predicate: the caller tests for a value below 0. Two
// different pages must both be non-null, as their orders are read unchecked.
int UIPage::SortingOrderSort(const UIPage* m1, const UIPage* m2) {
    if (m1 == m2) return 0;
    const int a = m1->GetSortingOrder(), b = m2->GetSortingOrder();
    if (a > b) return -1;
    return a == b ? 0 : 1;
}
