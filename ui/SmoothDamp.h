#pragma once
// The critically damped smoothing step that pages and their sliding elements use to move a
// value toward a target without overshoot, at unlimited speed.
namespace UISmooth {

/// One frame of smoothing from `current` toward `target`; `velocity` carries over between frames.
/// `smoothTime` is roughly the seconds to get there (at least 0.0001); `deltaTime` is the frame's
/// scaled step, so at time scale 0 the value stays where it is.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace UISmooth
