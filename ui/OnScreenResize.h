#pragma once
// Base of components that react to a change of the screen size. The check runs in the
// GUI pass (the late frame, just before drawing), so OnResize never runs from inside the
// backend's event handling; the engine's resize notification makes sure no change is missed.
#include "engine/Component.h"

class OnScreenResize : public engine::Component {
public:
    int m_nLastScreenWith = -1;
    int m_nLastScreenHeight = -1;

    /// Stores the current screen size; derived classes lay themselves out and call the base.
    virtual void OnResize();
    /// Forgets the size seen last, so the next GUI pass calls OnResize again.
    virtual void Reset();

    ~OnScreenResize() override;

protected:
    /// Runs OnResize when the screen size differs from the last one seen or was reported changed.
    virtual void OnGuiPass();
    void OnActivate() override;
    void OnDeactivate() override;
    void OnLateFrame() override { OnGuiPass(); }

private:
    void StopListening();
    int m_listener = 0;
    bool m_resized = false;
};
