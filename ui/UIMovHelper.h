#pragma once
// A UI element that slides between its shown place and a hidden place, driven by its page
// (UIPage calls OnUpdate each frame). The hidden place is the shown one plus the local position
// of a child named "markerOut", if there is one, multiplied by Dir component-wise.
#include "engine/Math.h"
#include "ui/UIMovHelperBase.h"

class UIMovHelper : public UIMovHelperBase {
public:
    engine::Vector3 m_dir{1, 1, 1};

    bool IsShowing() const { return !m_bHide; }
    /// One frame of the slide toward the shown or hidden place (scaled time).
    void OnUpdate();
    engine::Vector3 GetOrgHidePosition() const { return m_vOrgHidePosition * m_dir; }

    const engine::Vector3& Dir() const { return m_dir; }
    void SetDir(const engine::Vector3& dir) { m_dir = dir; }

protected:
    engine::Vector3 HiddenPlace() const override { return GetOrgHidePosition(); }
};
