#include "shell/FadeOutScreen.h"

#include "engine/SceneManager.h"

float FadeOutScreen::LoadScene(const std::string& sScene, float fSpeedFactor) {
    if (sScene.empty()) return 0;
    m_fSpeedFactor = fSpeedFactor;
    engine::SceneManager::LoadScene(sScene);
    return 1.0f / m_fFadeSpeed;
}
