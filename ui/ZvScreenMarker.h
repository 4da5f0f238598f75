#pragma once
#include "engine/Math.h"
#include "engine/render/Camera.h"
#include "ui/ZvMarker.h"

namespace Zv {

/// A marker that pins itself to the middle of a screen edge, m_zOffest units in front of the
/// main camera, and follows the edge when the screen changes size.
class ZvScreenMarker : public ZvMarker {
public:
    enum Marker : int { Top = 0, Left = 1, Bottom = 2, Right = 3 };

    Marker marker = Top;
    engine::Ref<engine::Camera> m_camera;
    engine::Transform* m_transform = nullptr;  // its own transform
    float m_zOffest = 10;
    engine::Vector3 m_pos{0};

    engine::Vector3 GetPos() const { return m_pos; }
    /// Moves to the edge's point; waits (does nothing) while there is no main camera.
    void UpdateMarker();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnLateFrame() override;
};

}  // namespace Zv
