#pragma once
// The pool of floating texts. A request takes the first idle popup, or restarts the first one when
// every popup is busy.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "ui/ZvTextPopup.h"

class ZvTextPopupHandler : public engine::Component {
public:
    /// The pool, set at its creation and cleared when it is destroyed.
    static inline engine::Ref<ZvTextPopupHandler> I;

    std::vector<engine::Ref<ZvTextPopup>> m_texts;  // scene-set

    /// The first popup whose object is off, else the first popup; empty for an empty pool.
    engine::Ref<ZvTextPopup> GetText() const;
    /// Shows `text` at the world position `pos` at once; nothing for an empty pool.
    void ShowText(const engine::Vector3& pos, const std::string& text, const engine::Color& c, float speed);

protected:
    void OnCreate() override;
    void OnDestroyed() override;
};
