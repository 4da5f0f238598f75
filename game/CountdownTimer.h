#pragma once
// The round clock of the timed modes, on the same object as the GameController.
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine::ui {
class Text;
}

class CountdownTimer : public engine::Component {
public:
    float timeTextStartsFlashing = 0;       // scene-set
    float timeBetweenTimerTextFlashes = 0;  // scene-set
    float timeLeft = 0;
    bool stop = true;
    int32_t minutes = 0;
    int32_t seconds = 0;
    engine::Ref<engine::ui::Text> uiText;   // scene-set
    engine::Color startColor;               // scene-set
    engine::Color flashingColor;            // scene-set

    void StartTimer(float from);
    void StopAndResetTimer();
    /// One clock step of the frame's scaled time.
    void ReduceTime();
    /// Hides the clock text once the time is up or the clock is stopped.
    void DisableTimerText();

    /// "m:ss", minutes as a plain number and seconds on two digits.
    static std::string ClockText(int32_t minutes, int32_t seconds);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Routine UpdateTimeTextDisplay();
};
