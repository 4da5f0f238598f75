/*
 * Forwards each call to the current engine's clock and keeps no time state of its own.
 */
#include "engine/Time.h"

#include "engine/Engine.h"

namespace engine::Time {
namespace {
Engine::Clock& C() { return Engine::Current().clock(); }
}  // namespace

float DeltaTime() { return C().delta; }
float UnscaledDeltaTime() { return C().unscaledDelta; }
double RealTimeSinceStartup() { return C().realTime; }
// A float gets coarser as it grows: past 100,000 s its steps are about 0.008 s, while the double
// stays fine.
float GameTime() { return static_cast<float>(C().gameTime); }
double GameTimeAsDouble() { return C().gameTime; }
float TimeScale() { return C().scale; }
// A negative scale is stored as 0, which freezes game time.
void SetTimeScale(float scale) { C().scale = scale < 0 ? 0 : scale; }
float FixedDeltaTime() { return C().fixedDelta; }
void SetFixedDeltaTime(float seconds) { C().fixedDelta = seconds; }
long long FrameCount() { return C().frame; }
int TargetFrameRate() { return C().targetFrameRate; }
void SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }
bool InEndOfFrameStage() { return C().inEndOfFrame; }

}  // namespace engine::Time
