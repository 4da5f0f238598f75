/*
 * Compares the screen size with the last one seen, backed by a listener, held only while active,
 * that flags reported changes.
 */
#include "ui/OnScreenResize.h"

#include "engine/Screen.h"

OnScreenResize::~OnScreenResize() { StopListening(); }

void OnScreenResize::OnActivate() {
    if (!m_listener) m_listener = engine::Screen::AddResizeListener([this](int, int) { m_resized = true; });
}

void OnScreenResize::OnDeactivate() { StopListening(); }

void OnScreenResize::StopListening() {
    if (m_listener) engine::Screen::RemoveResizeListener(m_listener);
    m_listener = 0;
}

void OnScreenResize::OnGuiPass() {
    if (m_resized || engine::Screen::Width() != m_nLastScreenWith || engine::Screen::Height() != m_nLastScreenHeight) {
        // Cleared before the call, so a change reported while OnResize runs is kept for the next
        // pass.
        m_resized = false;
        OnResize();
    }
}

void OnScreenResize::OnResize() {
    m_nLastScreenWith = engine::Screen::Width();
    m_nLastScreenHeight = engine::Screen::Height();
}

void OnScreenResize::Reset() {
    m_nLastScreenWith = -1;
    m_nLastScreenHeight = -1;
}
