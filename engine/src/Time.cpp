/*
 * Reads and sets the clock of the current engine; nothing is stored here, so an engine must exist
 * before these calls.
 */
#include "engine/Time.h"

#include "engine/Engine.h"

namespace engine::Time {
namespace {
Engine::Clock& C() { return Engine::Current().clock(); }
}  // namespace

float Delta() { return C().delta; }
float RealDelta() { return C().unscaledDelta; }
double RealSeconds() { return C().realTime; }
// Float steps widen as time grows, to about 0.016 s past 131072 s, so routine waits use
// GameSecondsExact instead.
float GameSeconds() { return static_cast<float>(C().gameTime); }
double GameSecondsExact() { return C().gameTime; }
float Scale() { return C().scale; }
// A negative scale is stored as 0.
void SetScale(float scale) { C().scale = scale < 0 ? 0 : scale; }
float PhysicsStep() { return C().fixedDelta; }
void SetPhysicsStep(float seconds) { C().fixedDelta = seconds; }
long long FrameNumber() { return C().frame; }
int TargetFps() { return C().targetFrameRate; }
void SetTargetFps(int fps) { C().targetFrameRate = fps; }
bool InEndOfFrame() { return C().inEndOfFrame; }
bool InPhysicsStep() { return C().inFixedStep; }

}  // namespace engine::Time
