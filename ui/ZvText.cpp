/*
 * Forwards text and colour to the UI text that OnValidate finds; until that has run the reference
 * is empty and the defaults apply.
 */
#include "ui/ZvText.h"

#include "engine/SceneObject.h"

bool ZvText::OnValidate() {
    // When the base refuses, the lookup is skipped and the text already held is kept.
    if (!ZvOnValidate::OnValidate()) return false;
    m_text = Get<engine::ui::Text>();
    return true;
}

void ZvText::SetText(const std::string& s) {
    if (engine::ui::Text* t = m_text.Get()) t->SetText(s);
}

std::string ZvText::GetText() const {
    const engine::ui::Text* t = m_text.Get();
    return t ? t->text : std::string();
}

void ZvText::SetColor(const engine::Color& c) {
    if (engine::ui::Text* t = m_text.Get()) t->color = c;
}

engine::Color ZvText::GetColor() const {
    const engine::ui::Text* t = m_text.Get();
    return t ? t->color : engine::Color::White();
}
