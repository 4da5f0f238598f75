/*
 * Turns the chosen screen edge into a world position through the primary camera, on the first
 * frame and again in every late frame. Because the point is recomputed each time, camera moves and
 * new screen sizes need no special handling.
 */
#include "ui/ZvScreenMarker.h"

#include "engine/SceneObject.h"

namespace Zv {

void ZvScreenMarker::OnCreate() {
    m_camera.Reset(engine::Camera::Primary());
    m_transform = &transform();
    m_pos = transform().Position();
}

void ZvScreenMarker::OnFirstFrame() {
    // The base call hides the marker's shape; without it the shape would stay visible in the game.
    ZvMarker::OnFirstFrame();
    m_camera.Reset(engine::Camera::Primary());
    UpdateMarker();
}

void ZvScreenMarker::OnLateFrame() {
    UpdateMarker();
    m_pos = transform().Position();
}

void ZvScreenMarker::UpdateMarker() {
    // A scene may bring its camera later (or swap it): look again instead of failing each frame.
    if (!m_camera) m_camera.Reset(engine::Camera::Primary());
    engine::Camera* camera = m_camera.Get();
    if (!camera) return;
    // On a 1920 by 1080 camera, Right gives the screen point (1920, 540), and Top gives (960,
    // 1080) because y grows upwards.
    const float w = static_cast<float>(camera->PixelWidth()), h = static_cast<float>(camera->PixelHeight());
    engine::Vector3 screen{w / 2, h, m_zOffest};
    switch (marker) {
        case Top: screen = {w / 2, h, m_zOffest}; break;
        case Left: screen = {0, h / 2, m_zOffest}; break;
        case Bottom: screen = {w / 2, 0, m_zOffest}; break;
        case Right: screen = {w, h / 2, m_zOffest}; break;
    }
    transform().SetPosition(camera->ScreenToWorld(screen));
    m_pos = transform().Position();
}

}  // namespace Zv
