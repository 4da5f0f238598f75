/*
 * Loads the next scene in the background from a routine, which checks the progress once a frame
 * while activation is held back.
 */
#include "shell/ZvFirstLoader.h"

#include "shell/ZvMusicSave.h"

namespace {
constexpr float kActivateAbove = 0.85f;
}

void ZvFirstLoader::OnCreate() { ZvMusicSave::Init(); }

void ZvFirstLoader::OnFirstFrame() { StartRoutine(LoadLoadingScene()); }

engine::Routine ZvFirstLoader::LoadLoadingScene() {
    co_await engine::Wait::EndOfFrame();
    m_async = engine::Scenes::LoadInBackground("LoadingScene", engine::LoadMode::Additive);
    if (!m_async) co_return;  // not in the build (logged by the engine)
    m_async->holdActivation = true;
    while (m_async->progress() <= kActivateAbove) co_await engine::Wait::NextFrame();
    m_async->holdActivation = false;
    // Let go last, since the hold is lifted through this handle.
    m_async.reset();
}
