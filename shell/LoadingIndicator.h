#pragma once
// Words over the black of a full fade ("LOADING" with counting dots), so the wait between two
// scenes does not read as a hang. They show only while the overlay is nearly opaque.
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class LoadingIndicator : public engine::Component {
public:
    engine::Ref<engine::ui::Image> overlay;  // scene-set: the fader's full-screen image
    engine::Ref<engine::ui::Text> text;      // scene-set

    /// The words for a moment of real time: one more dot every third of a second, up to three.
    static const char* Words(double realSeconds);

protected:
    void OnLateFrame() override;
};
