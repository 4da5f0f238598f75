#pragma once
// A UI element that slides between its shown place and a hidden place, driven by its page
// (UIPage calls OnUpdate each frame). The hidden place is the shown one plus the local position
// of a child named "markerOut", if there is one, multiplied by Dir component-wise.
#include "engine/Component.h"
#include "engine/Math.h"

class UIMovHelper : public engine::Component {
public:
    bool m_bHide = false;
    float m_fTransitionFactor = 0;  // 0 hidden .. 1 shown
    float m_fVelocity = 0;
    float m_fSmoothDampTime = 0.25f;
    engine::Vector3 m_vOrgPosition{0};      // shown local position
    engine::Vector3 m_vOrgHidePosition{0};  // hidden local position, before Dir
    engine::Vector3 m_dir{1, 1, 1};
    bool m_bSetUp = false;

    void Show(bool bShow) { m_bHide = !bShow; }
    bool IsShowing() const { return !m_bHide; }
    /// Jumps to the hidden place.
    void Reset();
    /// One frame of the slide toward the shown or hidden place (scaled time).
    void OnUpdate();
    engine::Vector3 GetOrgHidePosition() const { return m_vOrgHidePosition * m_dir; }

    const engine::Vector3& Dir() const { return m_dir; }
    void SetDir(const engine::Vector3& dir) { m_dir = dir; }

protected:
    void Awake() override;

private:
    // Reads the two places from the current position, once; a page may reset or drive the element
    // before its own object has ever been active.
    void SetUpOnce();
};
