#pragma once
// A UI element that slides between its shown place and a hidden place on its own, each frame.
// The hidden place is the shown one plus the local position of a child named "markerOut", if any.
#include "engine/Component.h"
#include "engine/Math.h"

class UIMovHelper2 : public engine::Component {
public:
    bool m_bHide = false;
    float m_fTransitionFactor = 0;  // 0 hidden .. 1 shown
    float m_fVelocity = 0;
    float m_fSmoothDampTime = 0.25f;
    engine::Vector3 m_vOrgPosition{0};
    engine::Vector3 m_vOrgHidePosition{0};
    bool m_bSetUp = false;

    void Show(bool bShow) { m_bHide = !bShow; }
    /// Jumps to the hidden place.
    void Reset();

protected:
    void Awake() override;
    void Update() override;

private:
    void SetUpOnce();
};
