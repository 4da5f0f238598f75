#pragma once
// Frame time of the running engine. Game time is scaled by the time scale; "real" time is not.
namespace engine::Time {

/// Scaled seconds of this frame (the fixed step inside fixed-step hooks).
float Delta();
/// Unscaled seconds of this frame.
float RealDelta();
/// Real seconds since the engine started.
double RealSeconds();
/// Scaled game seconds since the engine started.
float GameSeconds();
double GameSecondsExact();
/// 0 freezes game time; routines waiting on game time stand still.
float Scale();
void SetScale(float scale);
/// Seconds of game time per fixed step (0.02 by default).
float PhysicsStep();
void SetPhysicsStep(float seconds);
/// Frames begun since the engine started; the first frame is 1.
long long FrameNumber();
/// Frames per second the frame loop aims at (60 by default).
int TargetFps();
void SetTargetFps(int fps);
/// True while the frame loop runs its end-of-frame stage.
bool InEndOfFrame();
/// True inside physics-step hooks and contacts (the fixed-step stage of the frame).
bool InPhysicsStep();

}  // namespace engine::Time
