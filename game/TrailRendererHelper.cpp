#include "game/TrailRendererHelper.h"

#include "engine/Log.h"
#include "engine/render/Renderers.h"

void TrailRendererHelper::OnCreate() {
    mTrail = Get<engine::TrailRenderer>();
    if (!mTrail) {
        engine::Log::Info("TrailRendererHelper on " + name() + ": the trail renderer is invalid");
        return;
    }
    mTime = mTrail->lifetime;
}

void TrailRendererHelper::OnActivate() {
    if (mTrail) StartRoutine(ClearTrail());
}

engine::Routine TrailRendererHelper::ClearTrail() {
    // A lifetime of 0 drops every point at the trail's next update; two frame ends make sure
    // that update has run before the lifetime comes back.
    mTrail->lifetime = 0;
    co_await engine::Wait::EndOfFrame();
    co_await engine::Wait::EndOfFrame();
    mTrail->lifetime = mTime;
}
