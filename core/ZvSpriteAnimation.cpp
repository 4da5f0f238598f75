/*
 * Flips through the sprite list on a game-time countdown. ShowAnim resets frame and countdown, and
 * OnFrame advances them until the list ends, where it wraps or deactivates the object.
 */
#include "core/ZvSpriteAnimation.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace Zv {

void ZvSpriteAnimation::OnCreate() {
    if (!m_spriteRender) m_spriteRender.Reset(Get<engine::Sprite>());
}

void ZvSpriteAnimation::ShowAnim() {
    m_currentFrame = 0;
    m_time = m_timer;
    // Shown by a caller before its object was ever active, so before OnCreate.
    if (!m_spriteRender) m_spriteRender.Reset(Get<engine::Sprite>());
    if (!m_list.empty()) m_spriteRender->sprite = m_list[0];
    if (!sceneObject().IsActive()) sceneObject().SetActive(true);
}

void ZvSpriteAnimation::OnFrame() {
    if (m_list.empty()) return;
    m_time -= engine::Time::Delta();
    if (m_time >= 0) return;
    // The countdown restarts in full, dropping any overshoot, so a long frame still advances by
    // one sprite.
    m_time = m_timer;
    ++m_currentFrame;
    if (m_currentFrame >= static_cast<int>(m_list.size())) {
        m_currentFrame = 0;
        if (!m_loop) {
            sceneObject().SetActive(false);
            return;
        }
    }
    m_spriteRender->sprite = m_list[static_cast<size_t>(m_currentFrame)];
}

}  // namespace Zv
