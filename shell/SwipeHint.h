#pragma once
// The first-run hint on the main menu: until the player's first cut, a ghost stroke sweeps over
// a menu fruit again and again. The first cut of a menu fruit is stored, so later launches show
// nothing.
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class SceneObject;
class CapsuleCollider;
namespace ui {
class UIRect;
class Image;
}  // namespace ui
}  // namespace engine

class SwipeHint : public engine::Component {
public:
    /// Preference key set to 1 once the player has cut a menu fruit.
    static constexpr std::string_view kDoneKey = "SwipeHintDone";

    engine::Ref<engine::SceneObject> fruit;              // scene-set: the fruit the stroke crosses
    std::vector<engine::Ref<engine::CapsuleCollider>> menuFruit;  // scene-set: a cut turns one off
    engine::Ref<engine::ui::Image> ghost;                 // scene-set: a streak on the menu canvas
    float reach = 6;          // scene-set: world units either side of the fruit's centre
    float sweepSeconds = 0.7f, restSeconds = 0.9f;  // scene-set: real time

    static bool Done();

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Hide();
    double m_start = 0;
};
