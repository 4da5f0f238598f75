#pragma once
// Double score: while on, every Arcade fruit counts 2 points (combo bonuses do not double).
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class SceneObject;
}
class BannerWords;

class TwoTimesScoreEffect : public engine::Component {
public:
    bool twoTimesScoreIsOn = false;
    engine::Ref<engine::SceneObject> twoTimesScoreText;  // scene-set, the double-score display
    engine::Ref<BannerWords> banner;                     // scene-set, shown at each start

    /// Seconds of game time the effect lasts.
    static constexpr float kDurationSeconds = 10;

    /// Each start runs its own 10 s; the first to end switches the effect off.
    void StartEffect();

protected:
    void OnCreate() override;

private:
    engine::Routine EndAfterDuration();
};
