/*
 * Keeps the switch as an integer preference that is read again on each call; any stored value
 * other than 1 counts as off.
 */
#include "shell/ComfortSettings.h"

#include "engine/Preferences.h"

namespace ComfortSettings {

bool ReduceFlashingAndShake() { return engine::Preferences::GetInt(kReduceFlashingKey, 0) == 1; }

void SetReduceFlashingAndShake(bool on) { engine::Preferences::SetInt(kReduceFlashingKey, on ? 1 : 0); }

bool ToggleReduceFlashingAndShake() {
    const bool on = !ReduceFlashingAndShake();
    SetReduceFlashingAndShake(on);
    return on;
}

}  // namespace ComfortSettings
