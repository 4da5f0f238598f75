#include "shell/SimpleCameraShake.h"

#include <algorithm>

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void SimpleCameraShake::Start() {
    shakeCam = &transform();
    startPos = shakeCam->position();
}

void SimpleCameraShake::StartShake(float duration) {
    StopAllRoutines();
    StartRoutine(Shake(duration));
}

engine::Routine SimpleCameraShake::Shake(float duration) {
    // A shake asked for before the first frame still knows where the camera stands.
    if (!shakeCam) Start();
    float elapsed = 0;
    if (duration <= 0) duration = shakeDuration;
    while (elapsed < duration) {
        elapsed += engine::Time::DeltaTime();
        const float p = elapsed / duration;
        const float damper = 1 - std::clamp(4 * p - 3, 0.0f, 1.0f);
        const float x = (2 * engine::Random::Value() - 1) * shakeMagnitude * damper;
        const float y = (2 * engine::Random::Value() - 1) * shakeMagnitude * damper;
        shakeCam->Translate({x, y, 0});
        co_await engine::Wait::NextFrame();
    }
    shakeCam->SetPosition(startPos);
}
