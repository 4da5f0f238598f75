/*
 * Runs one floating text from request to switch-off. Both ShowText overloads go through Begin,
 * which resets the timers and colour, and then place the popup. OnFrame counts down the delay,
 * then lifts and fades the text until alpha runs out.
 */
#include "ui/ZvTextPopup.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/Time.h"

bool ZvTextPopup::OnValidate() {
    if (!ZvOnValidate::OnValidate()) return false;
    m_text = sceneObject().GetInChildren<ZvText>(true);
    return true;
}

void ZvTextPopup::OnCreate() { m_orgPos = transform().Position(); }

// m_text must be set before this runs.
void ZvTextPopup::Begin(const std::string& text, const engine::Color& c, float speed, float delay) {
    sceneObject().SetActive(true);
    m_delayTimer = delay;
    m_color = c;
    ZvText& label = *m_text;
    m_textObj = &label.sceneObject();
    label.SetText(text);
    label.SetColor(m_color);
    m_stateTimer = 0;
    m_speed = speed;
}

void ZvTextPopup::ShowText(const engine::Vector3& pos, const std::string& text, const engine::Color& c, float speed,
                           float delay) {
    Begin(text, c, speed, delay);
    transform().SetPosition(pos);
    // Keeps the label hidden until OnFrame finds the delay used up.
    m_textObj->SetActive(false);
}

void ZvTextPopup::ShowText(const std::string& text, const engine::Color& c, float speed, float delay) {
    Begin(text, c, speed, delay);
    transform().SetPosition(m_orgPos);
    m_textObj->SetActive(true);
}

engine::Routine ZvTextPopup::OnShow(float delay) {
    co_await engine::Wait::Seconds(delay);
    sceneObject().SetActive(true);
}

void ZvTextPopup::OnFrame() {
    const float dt = engine::Time::Delta();
    m_delayTimer -= dt;
    if (m_delayTimer > 0) return;
    if (engine::SceneObject* label = m_textObj.Get(); label && !label->IsActive()) label->SetActive(true);
    m_stateTimer += dt;
    // At 0.75 s with a 0.02 s frame this gives 0.5 - 0.02 = 0.48. Taking dt off after the clamp
    // lets alpha reach zero just before 1 s.
    const float alpha = std::clamp((1 - m_stateTimer) * 2, 0.0f, 1.0f) - dt;
    m_color.a = alpha;
    if (ZvText* text = m_text.Get()) text->SetColor(m_color);
    // Alpha scales the rise too, so the text slows as it fades.
    transform().Translate({0, m_speed * dt * alpha * 2.5f, 0});
    if (alpha <= 0) sceneObject().SetActive(false);
}
