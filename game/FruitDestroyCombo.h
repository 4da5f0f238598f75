#pragma once
// Counts the fruit cut within a free-running window (it restarts itself; a cut does not
// start it). From the third to the ninth cut of a window each cut shows the running count
// at the anchor nearest to the fruit and adds that count to the round score as a bonus.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/render/Renderers.h"
#include "game/Tags.h"

namespace engine {
class SceneObject;
namespace ui {
class Text;
class CanvasGroup;
class UIRect;
}  // namespace ui
}  // namespace engine

class FruitDestroyCombo : public engine::Component {
public:
    float comboAmountOfTime = 0.5f;           // seconds left in the window
    float _internalComboTimerStartAmount = 0; // window length, from the first frame
    int32_t fruitDestroyedInTime = 0;
    int32_t tweenHash = engine::Animator::HashOf(Tags::comboAnimStringToHash);
    engine::Ref<engine::ui::Text> fruitComboNum;
    engine::Ref<engine::ui::CanvasGroup> comboTweenCanvasGroup;
    engine::Ref<engine::Animator> comboAnim;
    engine::AnimatorState baseStateInfo;
    engine::Ref<engine::ui::UIRect> comboRect;
    engine::Ref<engine::ui::UIRect> comboRectParent;
    std::vector<engine::Ref<engine::SceneObject>> comboTextLocations;  // anchors, nearest first after a sort
    engine::Ref<engine::SceneObject> selectedComboTextPoint;

    static constexpr int32_t kFirstComboCount = 3;
    static constexpr int32_t kLastComboCount = 9;
    /// Seconds a combo stays up after its step before it fades out.
    static constexpr float kShowSeconds = 4;
    static constexpr float kFadeSeconds = 0.5f;

    /// Every in-game cut reports here with the fruit's position.
    void CheckTimeAndRecordFruit(const engine::Vector3& fruitPosition);
    /// Shows the count and adds it as a bonus, for counts 3 to 9.
    void ActivateAndTweenComboText();
    void DeactivateComboText();
    /// Orders the anchors by distance to the fruit, nearest first; missing anchors go last.
    void SortDistanceToComboTextAnchorLocation(const engine::Vector3& posOfFruit);
    /// Moves the combo text over a world position.
    void SetComboTextToFruitPosition(const engine::Vector3& aPos);
    engine::Routine FadeComboText(float initFadeDelay, float aValue, float aTime);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
};
