#pragma once
// The player's "reduce flashing and shake" switch, kept in the preference store: when on, the
// frenzy colours change more slowly and faintly and the camera shakes less.
namespace ComfortSettings {

inline constexpr const char* kReduceFlashingKey = "reduceFlashingAndShake";
/// Camera shake strength while the switch is on.
inline constexpr float kCalmShakeFactor = 0.35f;

bool ReduceFlashingAndShake();
void SetReduceFlashingAndShake(bool on);
/// Flips the switch and returns its new state.
bool ToggleReduceFlashingAndShake();

}  // namespace ComfortSettings
