/*
 * Starts a background load on the first frame with its activation held, then fills the bar each
 * frame until enough is loaded to release the hold.
 */
#include "shell/LoadingGame.h"

#include <algorithm>

namespace {
// Must stay below kHeldProgress: progress stops there while held, so a higher threshold would
// never release the scene.
constexpr float kActivateAt = 0.85f;
// Progress stops at 0.9 while the activation is held.
constexpr float kHeldProgress = 0.9f;
}  // namespace

bool LoadingGame::CheckLoadGame() {
    if (IsGameLoaded) return false;
    engine::Scenes::LoadScene(kLoadingScene, engine::LoadMode::Replace);
    return true;
}

void LoadingGame::OnFirstFrame() {
    m_async = engine::Scenes::LoadInBackground(m_nextScene.empty() ? kFallbackScene : m_nextScene,
                                                   engine::LoadMode::Replace);
    if (m_async) m_async->holdActivation = true;
}

void LoadingGame::OnFrame() {
    if (!m_async) return;
    if (engine::ui::Image* bar = m_progressBar.Get()) bar->fill = std::min(1.0f, m_async->progress() / kHeldProgress);
    if (m_async->holdActivation && m_async->progress() >= kActivateAt) {
        m_async->holdActivation = false;
        IsGameLoaded = true;
    }
}
