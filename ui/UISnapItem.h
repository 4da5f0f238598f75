#pragma once
// One entry of a snapping scroll list. The list sets m_isCurrItem and m_scaleFactor; the entry
// scales itself and counts how long it has been the current one.
#include "engine/Math.h"
#include "engine/ui/UI.h"
#include "ui/PreSet.h"

class UISnapItem : public PreSet {
public:
    int m_nID = -1;
    engine::Ref<engine::ui::UIRect> m_rectTM;
    engine::Transform* m_TM = nullptr;  // its own transform
    bool m_isCurrItem = false;
    float m_scaleFactor = 1;
    engine::Vector3 m_orgScale{1, 1, 1};
    float m_timeSinceSelected = 0;

    /// Game seconds since it became the current entry; 0 while it is not.
    float GetTimeSinceSelected() const { return m_timeSinceSelected; }
    void SetUp(bool editor) override;

protected:
    void OnCreate() override;
    void OnFrame() override;
};
