/*
 * Works out the two resting places once and blends the element between them by a smoothed factor.
 */
#include "ui/UIMovHelperBase.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "ui/SmoothDamp.h"

void UIMovHelperBase::OnCreate() { SetUpOnce(); }

void UIMovHelperBase::SetUpOnce() {
    if (m_bSetUp) return;
    m_bSetUp = true;
    m_vOrgPosition = transform().LocalPosition();
    m_vOrgHidePosition = m_vOrgPosition;
    if (const engine::Transform* marker = transform().FindChild("markerOut"))
        m_vOrgHidePosition = m_vOrgPosition + marker->LocalPosition();
}

void UIMovHelperBase::Reset() {
    SetUpOnce();
    transform().SetLocalPosition(HiddenPlace());
    m_fTransitionFactor = 0;
}

void UIMovHelperBase::Slide() {
    m_fTransitionFactor = UISmooth::SmoothDamp(m_fTransitionFactor, m_bHide ? 0.0f : 1.0f, m_fVelocity,
                                               m_fSmoothDampTime, engine::Time::Delta());
    // The factor weighs the distance back from the hidden place: shown x 100, hidden x 500 and
    // factor 0.25 give 100 + 400 * 0.75 = 400.
    transform().SetLocalPosition(m_vOrgPosition + (HiddenPlace() - m_vOrgPosition) * (1.0f - m_fTransitionFactor));
}
