/*
 * Counts a round's time down once per frame while a separate routine writes the clock to the text.
 * The two share timeLeft, minutes, seconds and stop: ReduceTime writes the numbers and the routine
 * only reads them, at its own pace. StartTimer sets both going, and stop ends both, raised either
 * by StopAndResetTimer or by ReduceTime when time runs out.
 */
#include "game/CountdownTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/ui/UI.h"

void CountdownTimer::StartTimer(float from) {
    stop = false;
    timeLeft = from;
    StartRoutine(UpdateTimeTextDisplay());
}

void CountdownTimer::StopAndResetTimer() {
    stop = true;
    StopAllRoutines();
}

void CountdownTimer::ReduceTime() {
    timeLeft -= engine::Time::Delta();
    // With 125.5 seconds left this gives 2 minutes and 5 seconds. Anything below zero floors to
    // minute -1, which is how the end of the time is noticed below.
    minutes = static_cast<int32_t>(std::floor(timeLeft / 60.0f));
    seconds = std::min<int32_t>(static_cast<int32_t>(std::floor(timeLeft - static_cast<float>(minutes) * 60.0f)), 59);
    if (minutes < 0) {
        stop = true;
        minutes = 0;
        seconds = 0;
    }
}

void CountdownTimer::DisableTimerText() {
    if (timeLeft <= 0 || stop) uiText->SetEnabled(false);
}

std::string CountdownTimer::ClockText(int32_t minutes, int32_t seconds) {
    std::string s = std::to_string(seconds);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return std::to_string(minutes) + ":" + s;
}

void CountdownTimer::OnFirstFrame() { uiText->color = startColor; }

void CountdownTimer::OnFrame() {
    if (!stop) ReduceTime();
}

engine::Routine CountdownTimer::UpdateTimeTextDisplay() {
    while (!stop) {
        if (timeLeft > timeTextStartsFlashing) {
            uiText->SetText(ClockText(minutes, seconds));
            co_await engine::Wait::Seconds(0.2f);
        } else {
            uiText->SetText(ClockText(minutes, seconds));
            uiText->color = flashingColor;
            co_await engine::Wait::Seconds(timeBetweenTimerTextFlashes);
            if (timeLeft < 0.02f) DisableTimerText();
            uiText->SetText("");
            co_await engine::Wait::Seconds(timeBetweenTimerTextFlashes);
        }
    }
}
