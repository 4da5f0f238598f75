#include "shell/SimpleCameraShake.h"

#include <algorithm>

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "shell/ComfortSettings.h"

void SimpleCameraShake::OnFirstFrame() { TakeRestingPlace(); }

void SimpleCameraShake::TakeRestingPlace() {
    // Once only: a shake asked for before the first frame has already moved the camera when
    // Start comes, and that place must not become the one it returns to.
    if (shakeCam) return;
    shakeCam = &transform();
    startPos = shakeCam->Position();
}

void SimpleCameraShake::OnDeactivate() {
    // Switched off, the shake ends here; left to itself the camera would stay wherever the
    // jitter had taken it (the engine drops the routines of a deactivated object).
    StopAllRoutines();
    if (m_shaking) shakeCam->SetPosition(startPos);
    m_shaking = false;
}

void SimpleCameraShake::StartShake(float duration) {
    TakeRestingPlace();
    StopAllRoutines();
    StartRoutine(Shake(duration));
}

engine::Routine SimpleCameraShake::Shake(float duration) {
    m_shaking = true;
    float elapsed = 0;
    if (duration <= 0) duration = shakeDuration;
    const float magnitude = shakeMagnitude * (ComfortSettings::ReduceFlashingAndShake() ? ComfortSettings::kCalmShakeFactor : 1.0f);
    while (elapsed < duration) {
        elapsed += engine::Time::Delta();
        const float p = elapsed / duration;
        const float damper = 1 - std::clamp(4 * p - 3, 0.0f, 1.0f);
        const float x = (2 * engine::Random::Unit() - 1) * magnitude * damper;
        const float y = (2 * engine::Random::Unit() - 1) * magnitude * damper;
        shakeCam->Translate({x, y, 0});
        co_await engine::Wait::NextFrame();
    }
    shakeCam->SetPosition(startPos);
    m_shaking = false;
}
