/*
 * Sweeps a translucent image across a fruit until a listed collider is found disabled, then stores
 * that and switches itself off. Place, angle and opacity are computed afresh each frame from the
 * real time since the first frame.
 */
#include "shell/SwipeHint.h"

#include <cmath>

#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UI.h"

bool SwipeHint::Done() { return engine::Preferences::GetInt(kDoneKey, 0) != 0; }

void SwipeHint::OnFirstFrame() {
    m_start = engine::Time::RealSeconds();
    if (Done()) Hide();
}

void SwipeHint::Hide() {
    if (engine::ui::Image* image = ghost.Get()) image->sceneObject().SetActive(false);
    SetEnabled(false);
}

void SwipeHint::OnFrame() {
    for (const auto& ref : menuFruit)
        if (const engine::CapsuleCollider* c = ref.Get(); c && !c->enabled()) {
            engine::Preferences::SetInt(kDoneKey, 1);
            Hide();
            return;
        }
    engine::ui::Image* image = ghost.Get();
    const engine::SceneObject* target = fruit.Get();
    const engine::Camera* camera = engine::Camera::Primary();
    if (!image || !target || !camera) return;
    const double period = sweepSeconds + restSeconds;
    // Time in units of one sweep; above 1 is the rest. With 0.7 and 0.9 the period is 1.6: 2.0 s
    // leaves 0.4, so t is about 0.57.
    const float t = static_cast<float>(std::fmod(engine::Time::RealSeconds() - m_start, period) / sweepSeconds);
    engine::ui::UIRect* rect = image->sceneObject().Get<engine::ui::UIRect>();
    if (t > 1 || !rect) {
        image->color.a = 0;
        return;
    }
    // Down and across, as a first stroke through a fruit usually goes.
    const engine::Vector3 centre = target->transform().Position();
    const engine::Vector3 from = centre + engine::Vector3(-reach, 0.5f * reach, 0);
    const engine::Vector3 to = centre + engine::Vector3(reach, -0.5f * reach, 0);
    const engine::Vector3 at = camera->WorldToViewport(from + (to - from) * t);
    // The angle needs screen points: viewport axes are scaled separately, which would skew it on a
    // non-square screen.
    const engine::Vector3 a = camera->WorldToScreen(from), b = camera->WorldToScreen(to);
    rect->anchorLow = rect->anchorHigh = {at.x, at.y};
    rect->transform().SetLocalEulerAngles({0, 0, glm::degrees(std::atan2(b.y - a.y, b.x - a.x))});
    // Opacity is 0 at both ends and peaks at 0.7 when t is 0.5.
    image->color.a = 0.7f * std::sin(glm::pi<float>() * t);
}
