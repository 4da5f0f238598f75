#pragma once
// What both sliding UI elements share: the shown and hidden places, read once from the element's
// own position, and the smoothed slide between them. Who drives the slide each frame, and whether
// the hidden place is bent, is up to each element.
#include "engine/Component.h"
#include "engine/Math.h"

class UIMovHelperBase : public engine::Component {
public:
    bool m_bHide = false;
    float m_fTransitionFactor = 0;  // 0 hidden .. 1 shown
    float m_fVelocity = 0;
    float m_fSmoothDampTime = 0.25f;
    engine::Vector3 m_vOrgPosition{0};      // shown local position
    engine::Vector3 m_vOrgHidePosition{0};  // hidden local position, as read
    bool m_bSetUp = false;

    void Show(bool bShow) { m_bHide = !bShow; }
    /// Jumps to the hidden place.
    void Reset();

protected:
    void OnCreate() override;
    // Reads the two places from the current position, once; a page may reset or drive the element
    // before its own object has ever been active.
    void SetUpOnce();
    /// One frame of the slide toward the shown or hidden place (scaled time).
    void Slide();
    /// Where the element rests when hidden.
    virtual engine::Vector3 HiddenPlace() const { return m_vOrgHidePosition; }
};
