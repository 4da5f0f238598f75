#include "shell/LoadingGame.h"

#include <algorithm>

namespace {
constexpr float kActivateAt = 0.85f;
// Progress stops at 0.9 while the activation is held.
constexpr float kHeldProgress = 0.9f;
}  // namespace

bool LoadingGame::CheckLoadGame() {
    if (IsGameLoaded) return false;
    engine::SceneManager::LoadScene(kLoadingScene, engine::LoadSceneMode::Single);
    return true;
}

void LoadingGame::Start() {
    m_async = engine::SceneManager::LoadSceneAsync(m_nextScene.empty() ? kFallbackScene : m_nextScene,
                                                   engine::LoadSceneMode::Single);
    if (m_async) m_async->allowSceneActivation = false;
}

void LoadingGame::Update() {
    if (!m_async) return;
    if (engine::ui::Image* bar = m_progressBar.Get()) bar->fillAmount = std::min(1.0f, m_async->progress() / kHeldProgress);
    if (!m_async->allowSceneActivation && m_async->progress() >= kActivateAt) {
        m_async->allowSceneActivation = true;
        IsGameLoaded = true;
    }
}
