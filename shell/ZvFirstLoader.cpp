#include "shell/ZvFirstLoader.h"

#include "shell/ZvMusicSave.h"

namespace {
constexpr float kActivateAbove = 0.85f;
}

void ZvFirstLoader::Awake() { ZvMusicSave::Init(); }

void ZvFirstLoader::Start() { StartRoutine(LoadLoadingScene()); }

engine::Routine ZvFirstLoader::LoadLoadingScene() {
    co_await engine::Wait::EndOfFrame();
    m_async = engine::SceneManager::LoadSceneAsync("LoadingScene", engine::LoadSceneMode::Additive);
    if (!m_async) co_return;  // not in the build (logged by the engine)
    m_async->allowSceneActivation = false;
    while (m_async->progress() <= kActivateAbove) co_await engine::Wait::NextFrame();
    m_async->allowSceneActivation = true;
    m_async.reset();
}
