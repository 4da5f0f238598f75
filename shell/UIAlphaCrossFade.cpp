/*
 * CrossFade finds or adds a fade component on the graphic's object and loads it with the start
 * alpha, the target and the start time; OnFrame then moves the alpha linearly and stops itself
 * when the time is up or the graphic is gone.
 */
#include "shell/UIAlphaCrossFade.h"

#include <algorithm>
#include <vector>

#include "engine/SceneObject.h"
#include "engine/Time.h"

void UIAlphaCrossFade::CrossFade(engine::ui::Graphic& graphic, float alpha, float duration) {
    engine::SceneObject& object = graphic.sceneObject();
    UIAlphaCrossFade* fade = nullptr;
    std::vector<UIAlphaCrossFade*> fades;
    object.GetAll(fades);
    // Takes the first component that holds this graphic or has lost its own, so finished ones are
    // reused.
    for (UIAlphaCrossFade* f : fades)
        if (!fade && (f->m_graphic.Get() == &graphic || !f->m_graphic)) fade = f;
    if (!fade) fade = &object.Add<UIAlphaCrossFade>();
    fade->m_graphic = &graphic;
    fade->m_from = graphic.color.a;
    fade->m_to = alpha;
    fade->m_duration = duration;
    fade->m_start = engine::Time::RealSeconds();
    fade->m_running = duration > 0;
    if (!fade->m_running) graphic.color.a = alpha;
}

void UIAlphaCrossFade::OnFrame() {
    if (!m_running) return;
    engine::ui::Graphic* graphic = m_graphic.Get();
    if (!graphic) {
        m_running = false;
        return;
    }
    const float t = std::clamp(static_cast<float>((engine::Time::RealSeconds() - m_start) / m_duration), 0.0f, 1.0f);
    // From 0.2 to 1 over 2 s: after 0.5 s t is 0.25 and the alpha 0.4.
    graphic->color.a = m_from + (m_to - m_from) * t;
    if (t >= 1) m_running = false;
}
