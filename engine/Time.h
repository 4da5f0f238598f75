#pragma once
// Frame time of the running engine. Game time is scaled by the time scale; "real" time is not.
namespace engine::Time {

/// Scaled seconds of this frame (the fixed step inside fixed-step hooks).
float DeltaTime();
/// Unscaled seconds of this frame.
float UnscaledDeltaTime();
/// Real seconds since the engine started.
double RealTimeSinceStartup();
/// Scaled game seconds since the engine started.
float GameTime();
double GameTimeAsDouble();
/// 0 freezes game time; routines waiting on game time stand still.
float TimeScale();
void SetTimeScale(float scale);
/// Seconds of game time per fixed step (0.02 by default).
float FixedDeltaTime();
void SetFixedDeltaTime(float seconds);
/// Frames begun since the engine started; the first frame is 1.
long long FrameCount();
/// Frames per second the frame loop aims at (60 by default).
int TargetFrameRate();
void SetTargetFrameRate(int fps);
/// True while the frame loop runs its end-of-frame stage.
bool InEndOfFrameStage();

}  // namespace engine::Time
