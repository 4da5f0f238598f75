#pragma once
// A text wrapper for dialogs and popups: it drives the UI text on its own object, so callers need
// not know what draws the text. The engine has one text component, the UI text; a label without
// one reads as empty text in white and ignores writes.
#include <string>

#include "core/ZvOnValidate.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UI.h"

class ZvText : public ZvOnValidate {
public:
    engine::Ref<engine::ui::Text> m_text;

    /// Finds the text on the same object, once (the scene builders call it after filling a label).
    bool OnValidate() override;

    std::string text() const { return GetText(); }
    void SetText(const std::string& s);
    std::string GetText() const;
    void SetColor(const engine::Color& c);
    engine::Color GetColor() const;
};
