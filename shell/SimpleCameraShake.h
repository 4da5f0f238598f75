#pragma once
// Jitters the camera for a moment (bomb hits): full strength for three quarters of the
// time, then easing out; the camera goes back where it stood when the shake ends.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

class SimpleCameraShake : public engine::Component {
public:
    float shakeDuration = 0.5f;   // seconds, used for a duration of 0 or less
    float shakeMagnitude = 0.1f;  // world units per frame at full strength
    engine::Transform* shakeCam = nullptr;  // own transform, at the first frame
    engine::Vector3 startPos{0};

    /// Stops a running shake (the camera is not put back) and starts a new one; a duration
    /// of 0 or less shakes for shakeDuration seconds of game time.
    void StartShake(float duration);

protected:
    void OnFirstFrame() override;
    void OnDeactivate() override;

private:
    void TakeRestingPlace();
    engine::Routine Shake(float duration);
    bool m_shaking = false;
};
