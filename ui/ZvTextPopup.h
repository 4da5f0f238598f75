#pragma once
// A floating text that rises and fades: fully opaque for 0.5 s, gone after 1 s of game time, then
// its object switches off. ZvTextPopupHandler keeps a pool of them.
#include <string>

#include "core/ZvOnValidate.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "ui/ZvText.h"

class ZvTextPopup : public ZvOnValidate {
public:
    engine::Ref<ZvText> m_text;
    engine::Color m_color = engine::Color::White();
    float m_stateTimer = 0;
    float m_speed = 1;
    engine::Vector3 m_orgPos{0};   // world position at creation
    float m_delayTimer = -1;       // seconds before the text shows
    engine::Ref<engine::SceneObject> m_textObj;

    /// Finds the label in its children, once (the scene builders call it after filling the popup).
    bool OnValidate() override;

    /// Shows `text` at the world position `pos` in colour `c`, rising at `speed`, after `delay`
    /// seconds (none when not positive).
    void ShowText(const engine::Vector3& pos, const std::string& text, const engine::Color& c, float speed, float delay);
    /// The same at the place the popup was created, the label shown at once.
    void ShowText(const std::string& text, const engine::Color& c, float speed, float delay);
    /// Waits `delay` seconds of game time, then switches the popup's object on.
    engine::Routine OnShow(float delay);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void Begin(const std::string& text, const engine::Color& c, float speed, float delay);
};
